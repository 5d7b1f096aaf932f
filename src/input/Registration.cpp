/*
 * Adds InputController to the engine's type registry, with swipeSense as a field using the pixel
 * range.
 */
#include "GameRegistration.h"

#include "input/InputController.h"

#include "engine/scene/TypeRegistry.h"

void registerInputTypes() {
    engine::TypeRegistry::instance()
        .add<InputController>("InputController")
        .field("swipeSense", &InputController::swipeSense, engine::ranges::kPixels);
}
