#include "engine/app/SaveNotice.h"
#include "engine/ui/Widgets.h"

#include "engine/core/SaveFolderFixture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using namespace engine::app;

namespace {

class SaveNoticeTest : public SaveFolderFixture {
protected:
    // The notices on show: active objects with a label saying so.
    int noticesShown() const {
        int shown = 0;
        for (SceneObject object : scene.rootObjects()) {
            const auto* label = object.behaviour<TextLabel>();
            if (object.activeInHierarchy() && label && label->text == SaveNotice::kText) ++shown;
        }
        return shown;
    }
    // One frame's end: the commit, the notice, the queued removals.
    void frame(float realNow) {
        store.commit();
        notice.update(scene, store, realNow);
        scene.destroyPending();
    }

    Scene scene;
    SettingsStore store;
    SaveNotice notice;
};

TEST_F(SaveNoticeTest, ShowsOnceForAWhileWhenTheRecordsCannotBeStored) {
    // A plain file where the folder belongs: nothing can be written, even by root.
    std::ofstream(root / "plain-file") << "x";
    store.open(root / "plain-file" / "save");
    store.setInt("Easy1", 1200);
    frame(1.0f);
    ASSERT_TRUE(store.lastCommitFailed());
    EXPECT_EQ(noticesShown(), 1);
    frame(1.0f + SaveNotice::kSeconds * 0.5f);
    EXPECT_EQ(noticesShown(), 1) << "the same failure again is no second notice";
    frame(1.0f + SaveNotice::kSeconds);
    EXPECT_EQ(noticesShown(), 0) << "it goes after its time";
    for (float t = 10.0f; t < 20.0f; t += 1.0f) frame(t);
    EXPECT_EQ(noticesShown(), 0) << "once a run: the warning on stderr tells the rest";
}

TEST_F(SaveNoticeTest, StaysAwayWhileTheRecordsAreStored) {
    store.open(dir);
    store.setInt("Easy1", 1200);
    frame(1.0f);
    EXPECT_FALSE(store.lastCommitFailed());
    EXPECT_EQ(noticesShown(), 0);
}

}  // namespace
