// Swipe Runner: registers the game's types and hands over to the engine.
#include "GameRegistration.h"
#include "engine/app/App.h"
#include "engine/data/SceneLoader.h"

int main(int argc, char** argv) {
    registerAllTypes();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return engine::app::runProgram(args, (engine::data::assetRoot() / "scenes" / "main.json").string());
}
