// The main scene on a save folder of its own, brought up to the title with
// every stage open, and the replays kept before it started: for what the
// game keeps beside the save.
#pragma once

#include "engine/core/SaveFolderFixture.h"
#include "engine/scene/Scene.h"
#include "game/GameController.h"

class MainSceneFixture : public SaveFolderFixture {
protected:
    // Best runs of easy and infinite are kept before the game starts.
    void SetUp() override;
    void TearDown() override;

    engine::Scene scene;
    GameController* gc = nullptr;
};
