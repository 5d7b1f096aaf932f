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

    registry.add<CharaController>("CharaController")
        .field("isJump", &CharaController::isJump)
        .field("isSliding", &CharaController::isSliding)
        .field("slidingTime", &CharaController::slidingTime);
    registry.add<EventHandler>("EventHandler").field("currentTutorial", &EventHandler::currentTutorial);
    registry.add<Tutorial>("Tutorial").field("scene", &Tutorial::scene);
    registry.add<ItemBehaviour>("ItemBehaviour")
        .field("itemType", &ItemBehaviour::itemType)
        .field("itemValue", &ItemBehaviour::itemValue);
    registry.add<RollingBarrel>("RollingBarrel").field("pp", &RollingBarrel::pp);
    registry.add<CIgnoreCollisions>("CIgnoreCollisions")
        .field("ignoreCollisionWith", &CIgnoreCollisions::ignoreCollisionWith);
}
