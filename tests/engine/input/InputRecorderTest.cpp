#include "ClickLog.h"
#include "engine/app/Script.h"
#include "engine/app/ScriptPlayer.h"
#include "engine/core/FrameTicks.h"
#include "engine/core/InputRecorder.h"
#include "engine/input/Gestures.h"
#include "engine/input/KeyboardInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

class InputRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        GestureService::instance().reset();
        device::resetDevice();
        SceneObject target = scene.createObject("Target");
        target.addBehaviour<ClickLog>();
        button = scene.createObject("A");
        button.addBehaviour<Button>().onClick.push_back(Binding{target, "tapA", false});
        SceneObject pause = scene.createObject("PauseButton");
        pause.addBehaviour<ToggleButton>().onChange.push_back(Binding{target, "tapPause", false});
        scene.startPending();
        setActiveInputRecorder(&recorder);
    }
    void TearDown() override {
        setActiveInputRecorder(nullptr);
        GestureService::instance().reset();
        device::resetDevice();
    }

    Scene scene;
    SceneObject button;
    InputRecorder recorder;
};

}  // namespace

TEST_F(InputRecorderTest, WritesWhatTheServicesConsumedOnceWhoeverFedThem) {
    GestureService& gestures = GestureService::instance();
    input::KeyboardInput keys;
    recorder.setFrame(3);
    gestures.pointerDown(0, {1.5f, 2.0f}, 0.0f);
    gestures.pointerMove(4, {3.0f, 1.0f / 3.0f}, 0.0f);
    device::setAcceleration({0.5f, 0.0f, 0.0f});
    device::setAcceleration({0.5f, 0.0f, 0.0f});  // unchanged: nothing new was consumed
    device::setAcceleration({0.5f, 1.0f, 9.5f});
    device::setBackKeyDown(true);
    recorder.setFrame(4);
    // A key is written as the key; the swipe and the pause click it makes are made again on playback.
    keys.keyDown(input::Key::Down);
    keys.keyDown(input::Key::Escape);
    keys.feed(scene, gestures, {540.0f, 960.0f}, 0.0f);
    keys.deliver(scene);
    gestures.cancelAll(0.0f);
    clickObject(button);
    clickControl(scene, "Nothing");
    recorder.setInputStep(true);
    clickControl(scene, "Nothing");  // the pilot's miss is its own business
    clickControl(scene, "A");
    recorder.setInputStep(false);
    EXPECT_EQ(recorder.text(),
              "3 pointer down 1.5 2\n"
              "3 pointer move 3 0.33333334 4\n"
              "3 tilt 0.5\n"
              "3 tilt 0.5 1 9.5\n"
              "3 back down\n"
              "4 key down down\n"
              "4 key down escape\n"
              "4 pointer cancel\n"
              "4 click A\n"
              "4 click Nothing\n"
              "4 click A input\n");
    // And it reads back as a script.
    EXPECT_EQ(app::parseScript(recorder.text(), "r").commands.size(), 11u);
}

TEST_F(InputRecorderTest, FrameTimesPlayBackBitForBitAndAreWrittenOnlyWhenTheyChange) {
    const std::vector<float> times = {1.0f / 60.0f, 1.0f / 60.0f, 0.0167f, 0.0166f, 0.0167f, 0.0167f, 0.02f, 0.0f};
    for (std::size_t f = 0; f < times.size(); ++f) {
        recorder.setFrame(static_cast<long>(f));
        recorder.frameTime(times[f]);
    }
    // Times on the window's grid of tenths of a millisecond take a letter a
    // frame; others a number each.
    EXPECT_EQ(recorder.text(), "0 dt 0.016666668\n2 ticks 167 NPO\n6 ticks 200\n7 ticks 0\n");
    app::ScriptPlayer player(app::parseScript(recorder.text(), "r"), {540.0f, 960.0f});
    for (std::size_t f = 0; f < times.size(); ++f)
        EXPECT_EQ(player.frameSeconds(static_cast<long>(f), -1.0f), times[f]) << "frame " << f;
    EXPECT_EQ(player.frameSeconds(20, -1.0f), 0.0f) << "the last time holds on";
}

// Ten minutes of a window's frames, their times wandering around a sixtieth
// of a second with now and then a long one, play back bit for bit and fit
// well under a hundred kilobytes.
TEST_F(InputRecorderTest, TenMinutesOfWindowFrameTimesStaySmallAndExact) {
    std::vector<float> times;
    std::uint32_t state = 12345;
    for (long f = 0; f < 36000; ++f) {
        state = state * 1664525u + 1013904223u;
        const long jitter = static_cast<long>(state >> 28) - 8;  // -8 to 7 tenths of a millisecond
        const long ticks = f % 997 == 0 ? 480 : 167 + jitter;    // a hitch now and then
        times.push_back(frameTicksSeconds(ticks));
        recorder.setFrame(f);
        recorder.frameTime(times.back());
    }
    EXPECT_LT(recorder.text().size(), 100u * 1024u);
    app::ScriptPlayer player(app::parseScript(recorder.text(), "r"), {540.0f, 960.0f});
    for (std::size_t f = 0; f < times.size(); ++f)
        ASSERT_EQ(player.frameSeconds(static_cast<long>(f), -1.0f), times[f]) << "frame " << f;
}
