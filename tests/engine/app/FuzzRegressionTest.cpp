// Scripts the fuzzers found that the parser let through to trouble later.
#include "engine/app/Script.h"
#include "engine/app/ScriptPlayer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace engine::app;

namespace {

// A run without --frames lasts until the frame after the last input, and a
// swipe spreads over the frames after its own; frame numbers near the top of
// the range have no such frames. Refusing them or keeping clear of the top are
// both sound; overflowing is not.
TEST(ScriptFuzzRegression, FrameNumbersAtTheTopOfTheRangeLeaveARunItsLastFrame) {
    for (const char* text : {"9223372036854775807 swipe up\n", "9223372036854775806 click A\n",
                             "9223372036854775807 quit\n", "0 tilt 1\n9223372036854775805 swipe left 10\n"}) {
        SCOPED_TRACE(text);
        Script script;
        try {
            script = parseScript(text, "top.script");
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("top.script:", 0), 0u) << e.what();
            continue;
        }
        const ScriptPlayer player(script, {640.0f, 1136.0f});
        for (const ScriptCommand& c : script.commands) EXPECT_GE(player.lastFrame(), c.frame);
        EXPECT_LT(player.lastFrame(), std::numeric_limits<long>::max() - 1);
    }
}

}  // namespace
