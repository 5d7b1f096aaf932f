#!/bin/sh
# Makes the manual page from the program's own --help and --version, so the
# two never tell different stories:
#   scripts/help-to-man.sh PROGRAM OUTPUT.6
# The options and their sections come from --help; the page adds only what a
# manual has and --help does not (files, environment).
set -eu
program=$1
out=$2
version=$("$program" --version)
"$program" --help | awk -v version="$version" '
function esc(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    return s
}
function emit(s) {
    # roff takes a line that starts with a dot or an apostrophe for a request.
    if (s ~ /^[.\047]/) s = "\\&" s
    print s
}
function flush() {
    if (text != "") { emit(esc(text)); text = "" }
}
BEGIN {
    split(version, v, " ")
    print ".TH SWIPERUN 6 \"\" \"" esc(version) "\" \"Games\""
    print ".SH NAME"
    print "swiperun \\- a 3D running game played with swipes"
    section = ""
}
/^usage: / {
    sub(/^usage: /, "")
    print ".SH SYNOPSIS"
    print ".B swiperun"
    sub(/^swiperun */, "")
    emit(esc($0))
    print ".SH DESCRIPTION"
    print "The runner runs by itself along a course put together from ready\\-made pieces;"
    print "the player swipes sideways to take a corner, up to jump, down to slide, and tilts to shift sideways."
    print "Without \\fB\\-\\-headless\\fR the game opens a window; with it, it runs without a display,"
    print "reads its input from a script and writes a trace."
    print ".SH OPTIONS"
    next
}
/^$/ { flush(); next }
# The exit codes stand between the options in --help; a manual gives them a section at the end.
/^exit codes: / {
    flush()
    sub(/^exit codes: /, "")
    status = $0
    next
}
/^[^ ].*:$/ {
    flush()
    sub(/:$/, "")
    print ".SS " esc(toupper(substr($0, 1, 1)) substr($0, 2))
    next
}
/^  -/ {
    flush()
    line = $0
    sub(/^  /, "", line)
    # The flag and its value stand before the first run of two spaces.
    n = match(line, /  +/)
    if (n) { flag = substr(line, 1, n - 1); rest = substr(line, n + RLENGTH) } else { flag = line; rest = "" }
    print ".TP"
    m = split(flag, words, " ")
    out = ""
    for (i = 1; i <= m; i++) {
        w = words[i]
        if (w ~ /^-/) {
            # --trace FILE|- : the flag bold, what follows it italic.
            out = out (i > 1 ? " " : "") "\\fB" esc(w) "\\fR"
        } else {
            out = out " \\fI" esc(w) "\\fR"
        }
    }
    print out
    text = rest
    next
}
/^ +/ {
    line = $0
    sub(/^ +/, "", line)
    text = (text == "" ? line : text " " line)
    next
}
{ flush(); text = $0 }
END {
    flush()
    if (status != "") { print ".SH EXIT STATUS"; emit(esc(status)) }
    print ".SH ENVIRONMENT"
    print ".TP"
    print ".B SWIPERUN_ASSETS"
    print "the game\\(aqs data folder, when \\fB\\-\\-assets\\fR is not given."
    print ".TP"
    print ".B XDG_DATA_HOME"
    print "the save file lives in \\fI$XDG_DATA_HOME/swiperun/settings.json\\fR,"
    print "else in \\fI~/.local/share/swiperun/settings.json\\fR."
    print ".SH FILES"
    print ".TP"
    print ".I PREFIX/share/swiperun"
    print "the scenes, course pieces, animations and sound definitions, found beside the program"
    print "(\\fIPREFIX/bin/swiperun\\fR)."
}' > "$out.tmp"
mv "$out.tmp" "$out"
