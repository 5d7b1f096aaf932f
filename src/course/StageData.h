// Which piece templates a stage is built from, and whether they come in
// order or at random. Pure data: the game controller reads it when it joins
// the next course piece.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/SceneObject.h"

#include <vector>

class StageData : public engine::BehaviourOf<StageData> {
public:
    enum class mode {
        FIXED = 0,
        RANDOM = 1,
    };

    mode Mode = mode::FIXED;
    engine::SceneObject startParts;
    std::vector<engine::SceneObject> partsList;
};
