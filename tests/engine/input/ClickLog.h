// Stands in for the game behaviour a control is bound to: the names of the
// operations it was asked for, in order.
#pragma once

#include "engine/scene/Behaviour.h"

#include <string>
#include <string_view>
#include <vector>

struct ClickLog : engine::BehaviourOf<ClickLog> {
    std::vector<std::string> clicks;
    bool receive(std::string_view name, engine::SceneObject) override {
        clicks.push_back(std::string(name));
        return true;
    }
};
