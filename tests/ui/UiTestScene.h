// A small scene for the interface tests: a fresh clock at normal speed and a
// way to run whole frames in the game's frame order.
#pragma once

#include "engine/app/Frame.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        engine::time::reset();
        engine::time::setScale(1.0f);
    }
    ~UiTest() override { engine::time::setScale(1.0f); }

    void frame(float seconds = 1.0f / 60.0f) { engine::app::runFrame(scene, seconds); }
    void frames(int count, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) frame(seconds);
    }

    engine::Scene scene;
};

}  // namespace uitest
