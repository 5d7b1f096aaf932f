/*
 * Checks the screenshot option from its text to the written file, along with the limit on a
 * frame's length. The first two tests call parseOptions and frameSeconds directly. The others go
 * through ScreenshotRunTest, which writes a one-camera scene into a new folder, starts a whole
 * headless run on it with runProgram, and looks at the exit code, the pictures and what the run
 * leaves behind. The thread count must be taken before any GL context is made, as the last test
 * compares against it.
 */
#include "TestProduct.h"
#include "engine/EngineTypes.h"
#include "engine/app/App.h"
#include "engine/app/Options.h"
#include "engine/app/RunSession.h"
#include "engine/render/OffscreenContext.h"
#include "engine/scene/TypeRegistry.h"

#include "engine/render/StbImage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>  // mkdtemp
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace engine;
using namespace engine::app;

namespace {

// Linux lists one entry per live thread of the process under /proc/self/task, so counting entries
// counts threads, the caller's included.
std::size_t threadsRunning() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST(ScreenshotOptionTest, FrameAndPathAreReadAndRepeatable) {
    const Options o =
        parseOptions({"--screenshot", "10:/tmp/a.png", "--screenshot", "0:shots/b.png", "--screenshot", "3:C:/c.png"});
    ASSERT_EQ(o.screenshots.size(), 3u);
    EXPECT_EQ(o.screenshots[0].frame, 10);
    EXPECT_EQ(o.screenshots[0].path, "/tmp/a.png");
    EXPECT_EQ(o.screenshots[1].frame, 0);
    EXPECT_EQ(o.screenshots[1].path, "shots/b.png");
    EXPECT_EQ(o.screenshots[2].path, "C:/c.png") << "only the first colon parts frame and path";
    // In turn: no colon, no frame, no path, a frame that is no number, a negative one and a
    // fraction.
    for (const char* bad : {"10", ":a.png", "5:", "x:a.png", "-1:a.png", "1.5:a.png"})
        EXPECT_THROW(parseOptions({"--screenshot", bad}), UsageError) << bad;
    EXPECT_THROW(parseOptions({"--screenshot"}), UsageError);
}

TEST(FrameTimeTest, TheRealClockIsCappedAndNeverRunsBack) {
    struct Case {
        double elapsed;
        float expected;
    };
    // 0.05 s passes through unchanged while 0.25 s is cut to the cap, so the cap lies between
    // them. Infinity gives 0 and not the cap: a reading that is not finite counts as no time
    // passed.
    for (const Case& c :
         {Case{1.0 / 60.0, 1.0f / 60.0f}, Case{0.05, 0.05f}, Case{0.25, kMaxFrameSeconds}, Case{30.0, kMaxFrameSeconds},
          Case{0.0, 0.0f}, Case{-0.1, 0.0f}, Case{std::numeric_limits<double>::quiet_NaN(), 0.0f},
          Case{std::numeric_limits<double>::infinity(), 0.0f}})
        EXPECT_FLOAT_EQ(frameSeconds(c.elapsed), c.expected) << c.elapsed;
}

// A whole headless run asked for pictures.
class ScreenshotRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        threadsBefore = threadsRunning();
        std::string whyNot;
        // Only a probe: the context is a temporary and is gone before the test's own runs start. A
        // skip here ends SetUp and leaves out the test body, but TearDown still runs.
        if (!render::OffscreenContext::create(whyNot)) GTEST_SKIP() << "no EGL display: " << whyNot;
        registerEngineTypes();
        // Each test a new folder of its own: ctest runs them side by side, and
        // another build's copy of the same test may be running at the same time.
        std::string pattern = (std::filesystem::path(testing::TempDir()) /
                               (std::string("screenshot-run-") +
                                testing::UnitTest::GetInstance()->current_test_info()->name() + "-XXXXXX"))
                                  .string();
        // mkdtemp writes the chosen name over the X's in place, so pattern holds the real folder
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern << ": " << std::strerror(errno);
        dir = pattern;
        scene = (dir / "scene.json").string();
        // The unnamed stream closes at the end of the statement, so the scene is fully on disk
        // before a run reads it.
        std::ofstream(scene) << R"({"objects": [
            {"name": "Eye", "behaviours": [{"type": "Camera", "clearColor": "#ff0000"}]}
        ]})";
    }
    // After a skip dir is still empty, and there is nothing to remove.
    void TearDown() override { std::filesystem::remove_all(dir); }

    int run(std::vector<std::string> extra, const ProgramHooks& hooks = {}) {
        std::vector<std::string> args{"--headless", "--scene", scene, "--save-dir", (dir / "save").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runProgram(args, testProduct(), scene, kTestDrivers, hooks);
    }

    std::filesystem::path dir;
    std::string scene;
    // Before any GL context of the test: the software driver starts threads of its own.
    std::size_t threadsBefore = 0;
};

TEST_F(ScreenshotRunTest, PicturesAreTakenAtTheirFramesAtThePhonesSize) {
    const std::string first = (dir / "first.png").string();
    const std::string later = (dir / "later.png").string();
    // The run is lengthened to reach the later picture.
    ASSERT_EQ(run({"--frames", "0", "--screenshot", "0:" + first, "--screenshot", "7:" + later}), 2)
        << "--frames 0 leaves no frame to take them in";
    ASSERT_EQ(run({"--screenshot", "0:" + first, "--screenshot", "700:" + later}), 0);
    for (const std::string& path : {first, later}) {
        int w = 0, h = 0, channels = 0;
        // Asking for 3 channels gives RGB whatever the file holds, so bytes 0 and 1 are red and
        // green of the first pixel. The scene draws nothing but the clear colour #ff0000, hence
        // 255 and 0.
        unsigned char* picture = stbi_load(path.c_str(), &w, &h, &channels, 3);
        ASSERT_NE(picture, nullptr) << path;
        EXPECT_EQ(w, 540);
        EXPECT_EQ(h, 960);
        EXPECT_EQ(picture[0], 255);
        EXPECT_EQ(picture[1], 0);
        stbi_image_free(picture);
    }
}

TEST_F(ScreenshotRunTest, AnUnwritablePictureFailsTheRun) {
    EXPECT_EQ(run({"--frames", "3", "--screenshot", "1:" + (dir / "no-such-folder" / "x.png").string()}), 2);
    EXPECT_EQ(run({"--frames", "3", "--screenshot", "5:" + (dir / "late.png").string()}), 2)
        << "a picture past --frames is refused before the run";
    // The folder for this picture does exist, so a missing file means that no picture was taken,
    // not that writing failed.
    EXPECT_FALSE(std::filesystem::exists(dir / "late.png"));
}

// However a run with pictures ends, it closes the display it drew with, and
// the driver's threads end with it: left running into the process exit,
// they broke the leak check made there.
TEST_F(ScreenshotRunTest, EveryEndOfARunReleasesTheDisplayAndTheDriversThreads) {
    const std::string quitEarly = (dir / "quit.txt").string();
    std::ofstream(quitEarly) << "2 quit\n";
    ProgramHooks badDataInPlay;
    badDataInPlay.input = [](Scene&, long frame) {
        // Thrown in frame 2, before the picture due in frame 3. The run has to turn it into exit
        // code 2 and not let it escape.
        if (frame == 2) throw DataError("prefabs/late.json", "/objects/0/type", "a registered type");
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        ProgramHooks hooks;
        int exitCode;
    };
    const std::vector<Case> cases{
        {"all pictures taken", {"--frames", "3", "--screenshot", "1:" + (dir / "a.png").string()}, {}, 0},
        {"a picture cannot be written",
         {"--frames", "3", "--screenshot", "1:" + (dir / "no-such-folder" / "x.png").string()},
         {},
         2},
        {"the script quits before the picture",
         {"--script", quitEarly, "--screenshot", "5:" + (dir / "b.png").string()},
         {},
         2},
        {"bad data turns up during the frames",
         {"--frames", "4", "--screenshot", "3:" + (dir / "c.png").string()},
         badDataInPlay,
         2},
    };
    // The runs share one process and one baseline, so a display or thread left by one case also
    // fails those after it; the first name reported is the one to look at.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args, c.hooks), c.exitCode) << c.what;
        EXPECT_FALSE(render::OffscreenContext::displayOpen()) << c.what;
        EXPECT_EQ(threadsRunning(), threadsBefore) << c.what;
    }
}

}  // namespace
