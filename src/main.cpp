// Swipe Runner: registers the game's types and hands over to the engine, with
// who the program is, the drivers it can run on and the self-playing mode
// wired in through the program's hooks.
#include "GameRegistration.h"
#include "Product.h"
#include "autoplay/Autopilot.h"
#include "engine/app/App.h"
#include "game/DailyOptions.h"
#include "game/GameController.h"
#include "platform/headless/HeadlessRun.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebRun.h"
#else
#include "platform/desktop/WindowedRun.h"
#endif

#include <memory>

int main(int argc, char** argv) {
    registerAllTypes();
    const std::vector<std::string> args(argv + 1, argv + argc);

    engine::app::ProductIdentity product = swipeRunner();
    product.version = SWIPERUN_VERSION;
#ifdef __EMSCRIPTEN__
    const engine::app::Drivers drivers{platform::runHeadless, platform::runInPage};
#else
    const engine::app::Drivers drivers{platform::runHeadless, platform::runWindowed};
#endif

    AutoplayOptions autoplay;
    std::unique_ptr<Autopilot> pilot;
    engine::app::ProgramHooks hooks;
    DailyOptions daily;
    hooks.takeArgs = [&](const std::vector<std::string>& all) {
        return DailyOptions::take(AutoplayOptions::take(all, autoplay), daily);
    };
    hooks.usage = std::string(AutoplayOptions::usage()) + DailyOptions::usage();
    hooks.sceneLoaded = [&](engine::Scene&) {
        if (GameController* gc = GameController::GetInstance()) gc->fixedDate = daily.date;
        if (autoplay.enabled) pilot = std::make_unique<Autopilot>(autoplay);
    };
    // A run is played again on the day it was recorded on, or its daily course would differ.
    hooks.replayStarts = [&](engine::Scene&, const engine::app::ReplayHeader& header) {
        const auto day = header.notes.find("day");
        GameController* gc = GameController::GetInstance();
        if (gc && day != header.notes.end()) {
            if (const std::optional<DailyDate> date = DailyDate::parse(day->second)) gc->fixedDate = date;
        }
    };
    hooks.input = [&](engine::Scene& scene, long) {
        if (pilot) pilot->input(scene);
    };
    return engine::app::runProgram(args, product, "scenes/main.json", drivers, hooks);
}
