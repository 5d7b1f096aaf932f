/*
 * Enters the course behaviours in the type registry under their names, together with the fields
 * that can be reached by name and, for some numeric ones, a range.
 */
#include "GameRegistration.h"

#include "course/CIgnoreCollisions.h"
#include "course/CharaController.h"
#include "course/EventHandler.h"
#include "course/ItemBehaviour.h"
#include "course/RollingBarrel.h"
#include "course/Tutorial.h"

#include "engine/scene/TypeRegistry.h"

void registerCourseTypes() {
    auto& registry = engine::TypeRegistry::instance();
    engine::registerEnum<ItemTypes>({{"coin", ItemTypes::coin}, {"heart", ItemTypes::heart}});

    // _isGroundCount is not a field here: initialize() sets it to 1 and the floor contacts adjust
    // it afterwards.
    registry.add<CharaController>("CharaController")
        .field("isJump", &CharaController::isJump)
        .field("isSliding", &CharaController::isSliding)
        .field("slidingTime", &CharaController::slidingTime, engine::ranges::kSeconds);
    registry.add<EventHandler>("EventHandler").field("currentTutorial", &EventHandler::currentTutorial);
    registry.add<Tutorial>("Tutorial").field("scene", &Tutorial::scene);
    registry.add<ItemBehaviour>("ItemBehaviour")
        .field("itemType", &ItemBehaviour::itemType)
        // Coins count into 32-bit records: a value far beyond any pickup is a typo.
        .field("itemValue", &ItemBehaviour::itemValue, engine::range(0, 10000));
    // A push direction; the barrel takes its own at start.
    registry.add<RollingBarrel>("RollingBarrel").field("pp", &RollingBarrel::pp, engine::range(-1, 1));
    // CIgnoreCollisions::initialize() walks this list once, so it has to be filled before then.
    registry.add<CIgnoreCollisions>("CIgnoreCollisions")
        .field("ignoreCollisionWith", &CIgnoreCollisions::ignoreCollisionWith);
}
