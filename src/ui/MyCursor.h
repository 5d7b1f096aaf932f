// Sets the pointer image once when the scene starts and shows the pointer.
#pragma once

#include "engine/scene/Scene.h"

#include <string>

class MyCursor : public engine::BehaviourOf<MyCursor> {
public:
    std::string myCursor;  // names a built-in pointer image
    engine::Vec2 hotSpot{0.0f, 0.0f};

    void initialize() override;
};
