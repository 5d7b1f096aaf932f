/*
 * One call registers the engine's types first, then the game's five groups.
 */
#include "GameRegistration.h"

#include "engine/EngineTypes.h"

void registerAllTypes() {
    engine::registerEngineTypes();
    registerGameControllerTypes();
    registerCourseTypes();
    registerPathTypes();
    registerInputTypes();
    registerInterfaceTypes();
}
