// Swipe Runner: registers the game's types and hands over to the engine, with
// the self-playing mode wired in through the program's hooks.
#include "GameRegistration.h"
#include "engine/app/App.h"
#include "autoplay/Autopilot.h"

#include <memory>

int main(int argc, char** argv) {
    registerAllTypes();
    const std::vector<std::string> args(argv + 1, argv + argc);

    AutoplayOptions autoplay;
    std::unique_ptr<Autopilot> pilot;
    engine::app::ProgramHooks hooks;
    hooks.takeArgs = [&](const std::vector<std::string>& all) { return AutoplayOptions::take(all, autoplay); };
    hooks.usage = AutoplayOptions::usage();
    hooks.version = "swiperun " SWIPERUN_VERSION;
    hooks.sceneLoaded = [&](engine::Scene&) {
        if (autoplay.enabled) pilot = std::make_unique<Autopilot>(autoplay);
    };
    hooks.input = [&](engine::Scene& scene, long) {
        if (pilot) pilot->input(scene);
    };
    return engine::app::runProgram(args, "scenes/main.json", hooks);
}
