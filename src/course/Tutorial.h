// The tutorial prompt panel: shows one of its pages at a time.
#pragma once

#include "engine/scene/Behaviour.h"

#include <vector>

class Tutorial : public engine::BehaviourOf<Tutorial> {
public:
    std::vector<engine::SceneObject> scene;

    void showScene(int no);
    void hideAll();
};
