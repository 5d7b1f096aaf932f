// Pictures of the real game, drawn headless at the moments where the view of
// the runner used to be lost: the sparkle of a coin just picked up, the
// camera low under a bar in a slide, and the knock-back after a fall into a
// gap. The follow camera looks at the runner's hips, so the picture's centre
// is the runner whenever nothing hides it.
#include "scenarios/HeadlessRun.h"
#include "scenarios/ScriptedPlay.h"

#include "engine/render/OffscreenContext.h"
#include "engine/render/StbImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Pixel {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& out, Pixel p) { return out << "(" << p.r << ", " << p.g << ", " << p.b << ")"; }

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Pixel at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    Pixel centre() const { return at(width / 2, height / 2); }
};

// The runner's hips (dark blue) or shirt (red), lit or in shade; the floor,
// grass, coins and the sparkle's white and gold are none of these.
bool isRunner(Pixel p) {
    const bool hips = p.b > p.r + 40 && p.b > p.g + 20;
    const bool shirt = p.r > 80 && p.g < 90 && p.r > p.g + 40 && p.r > p.b + 40;
    return hips || shirt;
}

// The slide bar's orange stripes and their dark ones.
bool isBar(Pixel p) {
    const bool orange = p.r > 150 && p.g > 60 && p.g < 170 && p.b < 90 && p.r > p.g + 50;
    const bool dark = p.r < 70 && p.g < 70 && p.b < 70;
    return orange || dark;
}

void centreIsRunner(const Picture& p, int frame) {
    EXPECT_TRUE(isRunner(p.centre())) << "frame " << frame << ": " << p.centre();
}

struct FrameRange {
    int first, last, step;
};

std::vector<int> framesFrom(const std::vector<FrameRange>& ranges) {
    std::vector<int> frames;
    for (const FrameRange& r : ranges)
        for (int f = r.first; f <= r.last; f += r.step) frames.push_back(f);
    return frames;
}

struct ViewCase {
    const char* name;
    int unlock;
    std::vector<std::string> args;
    std::vector<int> frames;
    std::function<void(const Picture&, int frame)> check;
};

const std::vector<ViewCase> kCases = {
    // The tutorial's row of six coins: the runner picks one every 12 frames,
    // from frame 2108 on, and runs on through each sparkle.
    {"CoinSparkleLeavesTheRunnerInSight",
     0,
     {"--autoplay", "--mode", "tutorial", "--seed", "7"},
     {2109, 2111, 2113, 2115, 2117, 2119, 2123, 2127},
     centreIsRunner},
    // At boost speed through a row of eight coins (one every 7 or 8 frames from
    // frame 1004 on, so sparkles overlap) and a ten-coin pickup at frame 1340:
    // every other frame while sparkles are up, every frame of the big one.
    {"BoostedPickupsLeaveTheRunnerInSight",
     1,
     {"--autoplay", "--mode", "easy", "--boost", "--seed", "7"},
     framesFrom({{1004, 1078, 2}, {1340, 1361, 1}}),
     centreIsRunner},
    // The first slide: the runner passes under the bar at about frame 3145 and
    // the low camera four metres behind it some 24 frames later.
    {"LowCameraStaysClearOfTheBar",
     0,
     {"--autoplay", "--mode", "tutorial", "--seed", "7"},
     {3164, 3166, 3168, 3170, 3172},
     [](const Picture& p, int frame) {
         // Rows of the upper half (above the runner) that the bar spans.
         int rows = 0;
         for (int y = 0; y < p.height / 2; ++y)
             rows += isBar(p.at(p.width / 4, y)) && isBar(p.at(p.width * 3 / 4, y)) ? 1 : 0;
         EXPECT_LT(rows, p.height / 4) << "frame " << frame << ": the bar fills " << rows << " rows";
         EXPECT_TRUE(isRunner(p.centre())) << "frame " << frame << ": " << p.centre();
     }},
    // A missed jump: the runner drops into the gap at frame 1667 and lies in
    // the pit until it is put back at frame 1847.
    {"FallShowsTheRunnerInThePit",
     1,
     {"--autoplay", "--mode", "easy", "--mistakes", "0.3", "--seed", "2"},
     {1700, 1730, 1800, 1840},
     centreIsRunner},
};

class RunnerInViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(RunnerInViewTest, PictureShowsTheRunner) {
    std::string whyNot;
    if (!engine::render::OffscreenContext::create(whyNot)) GTEST_SKIP() << "no EGL display: " << whyNot;
    const ViewCase& c = GetParam();
    const std::string saveDir = freshSaveDir();
    if (c.unlock > 0) std::ofstream(std::filesystem::path(saveDir) / "settings.json") << savedSettings(c.unlock);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--save-dir", saveDir, "--frames", std::to_string(c.frames.back() + 1)});
    for (int frame : c.frames)
        args.insert(args.end(),
                    {"--screenshot", std::to_string(frame) + ":" +
                                         (std::filesystem::path(saveDir) / (std::to_string(frame) + ".png")).string()});
    const HeadlessRun run = runHeadless("", args);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    for (int frame : c.frames) {
        const std::string path = (std::filesystem::path(saveDir) / (std::to_string(frame) + ".png")).string();
        Picture picture;
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
        ASSERT_NE(data, nullptr) << path;
        picture.rgb.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 3);
        stbi_image_free(data);
        c.check(picture, frame);
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, RunnerInViewTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ViewCase>& test) { return std::string(test.param.name); });

}  // namespace
