#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a layer above its own.

The engine's layers run one way, each including only those below it:

    core -> scene -> data -> physics, anim, audio, ui -> render, input -> app

Folders on one level stand side by side and include nothing of each other.
Above the engine come the platform's shared pieces (glfw, offscreen), then
the drivers (headless, desktop, web); the game includes the engine but no
platform, the self-playing pilot (autoplay) stands above the game, and only
main.cpp brings the drivers in.

Usage: check-includes.py [SRC]   (SRC defaults to the src/ beside this script)
"""

import pathlib
import re
import sys

ENGINE_LEVELS = {
    "core": 0,
    "scene": 1,
    "data": 2,
    "physics": 3, "anim": 3, "audio": 3, "ui": 3,
    "render": 4, "input": 4,
    "app": 5,
}
PLATFORM_LEVELS = {"glfw": 6, "offscreen": 6, "headless": 7, "desktop": 7, "web": 7}
GAME_FOLDERS = {"game", "course", "path", "input", "ui"}
GAME_LEVEL = 8
# The self-playing pilot plays the game from outside; the game never sees it.
AUTOPLAY_LEVEL = 8.5
TOOLS_LEVEL = 8
PROGRAM_LEVEL = 9

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(parts):
    """(name, level) of a path relative to src/, given as its parts."""
    if parts[0] == "engine":
        if len(parts) == 2:
            # EngineTypes: a header that only declares each layer's
            # registration, included by them all, and the file that calls
            # every layer's, which stands at the engine's top.
            return ("engine", 0 if parts[1].endswith(".h") else ENGINE_LEVELS["app"])
        folder = parts[1]
        return ("engine/" + folder, ENGINE_LEVELS.get(folder))
    if parts[0] == "platform":
        folder = parts[1] if len(parts) > 2 else ""
        return ("platform/" + folder, PLATFORM_LEVELS.get(folder))
    if parts[0] == "autoplay":
        return ("autoplay", AUTOPLAY_LEVEL)
    if parts[0] == "tools":
        return ("tools", TOOLS_LEVEL)
    if parts == ["main.cpp"]:
        return ("main.cpp", PROGRAM_LEVEL)
    if len(parts) == 1 or parts[0] in GAME_FOLDERS:
        return ("game", GAME_LEVEL)
    return ("/".join(parts[:-1]), None)


def allowed(source, target):
    """Why `source` may not include `target`, or None when it may."""
    (s_name, s_level), (t_name, t_level) = source, target
    if s_level is None:
        return f"{s_name} is in no layer (add it to scripts/check-includes.py)"
    if t_level is None:
        return f"{t_name} is in no layer (add it to scripts/check-includes.py)"
    if s_name == t_name:
        return None
    if s_name == "tools" and not t_name.startswith("engine"):
        return "the tools build on the engine alone"
    if s_name in ("game", "autoplay") and t_name.startswith("platform/"):
        return "the game knows no platform; main.cpp picks the drivers"
    if t_level < s_level:
        return None
    if t_level == s_level:
        return f"{s_name} and {t_name} stand side by side and include nothing of each other"
    return f"{s_name} lies below {t_name}"


def target_parts(src, including, name):
    """The included file's path relative to src/, as its parts."""
    beside = including.parent / name
    if beside.exists() and not (src / name).exists():
        return list(beside.resolve().relative_to(src.resolve()).parts)
    return list(pathlib.PurePosixPath(name).parts)


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    if not src.is_dir():
        print(f"check-includes: {src}: no such folder", file=sys.stderr)
        return 2
    faults = []
    files = sorted(p for p in src.rglob("*") if p.suffix in {".h", ".hpp", ".cpp"})
    for path in files:
        source = layer_of(list(path.relative_to(src).parts))
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            why = allowed(source, layer_of(target_parts(src, path, match.group(1))))
            if why:
                faults.append(f"{path.relative_to(src)}:{number}: #include \"{match.group(1)}\": {why}")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check-includes: {len(faults)} include(s) against the layers", file=sys.stderr)
        return 1
    print(f"check-includes: {len(files)} files keep to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
