/*
 * Checks how text turns into settings for a run: script lines into commands ordered by frame, and
 * command-line words into options. The tests pass strings straight to parseScript and parseOptions
 * and look at the fields that come back, so no script file is opened. Bad input has to throw, a
 * ScriptError whose message starts with the given file name and the line number, or a UsageError
 * for flags. The last test ties takesValue to parseOptions, since the two must agree on which
 * flags are followed by a value.
 */
#include "engine/app/Options.h"
#include "engine/app/Script.h"

#include <gtest/gtest.h>

using namespace engine::app;

TEST(Script, ParsesEveryCommandAndOrdersByFrame) {
    const Script s = parseScript(
        "# a comment line\n"
        "30 swipe left\n"
        "10 click StartButton   # trailing comment\n"
        "\n"
        "40 swipe up 120\n"
        "50 tilt -0.6\n"
        "60 back down\n"
        "61 back up\n"
        "70 pointer move 10.5 -3\n"
        "99 quit",
        "s.txt");
    // Ten lines go in; the comment and the blank one yield no command, which leaves eight. The
    // assertion stops the test here because the lines below index up to 7.
    ASSERT_EQ(s.commands.size(), 8u);
    // The click stands below the swipe in the text, but frame 10 comes before frame 30.
    EXPECT_EQ(s.commands[0].kind, CommandKind::Click);
    EXPECT_EQ(s.commands[0].name, "StartButton");
    // Lines are counted from 1 in the text as written, comments included, and the number stays
    // with its command through the sorting.
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(s.commands[1].direction, engine::Vec2(-1, 0));
    EXPECT_FLOAT_EQ(s.commands[1].pixels, 80.0f) << "the default swipe length";
    EXPECT_FLOAT_EQ(s.commands[2].pixels, 120.0f);
    // A single number sets only the sideways part of the tilt; the form with three numbers is
    // tested further down.
    EXPECT_FLOAT_EQ(s.commands[3].tilt.x, -0.6f);
    EXPECT_TRUE(s.commands[4].down);
    EXPECT_FALSE(s.commands[5].down);
    EXPECT_EQ(s.commands[6].action, PointerAction::Move);
    // A pointer position may be negative, unlike a frame number or a swipe length.
    EXPECT_EQ(s.commands[6].position, engine::Vec2(10.5f, -3.0f));
    EXPECT_EQ(s.commands[7].kind, CommandKind::Quit);
}

TEST(Script, BadLinesNameTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"x click A", "s.txt:1: expected a frame number"},
        {"-1 quit", "s.txt:1: expected a frame number"},
        {"\n5", "s.txt:2: expected a command"},
        {"5 jump", "s.txt:1: unknown command 'jump'"},
        {"5 click", "s.txt:1: expected click NAME"},
        {"5 swipe sideways", "s.txt:1: expected a swipe direction"},
        {"5 swipe up -4", "s.txt:1: expected a swipe length"},
        {"5 tilt lots", "s.txt:1: expected a tilt"},
        {"5 tilt nan", "s.txt:1: expected a tilt"},
        {"5 back sideways", "s.txt:1: expected back down or back up"},
        {"5 pointer down 1", "s.txt:1: expected pointer down|move|up X Y"},
        {"1 quit\n2 quit now", "s.txt:2: expected quit with no arguments"},
        {"5 key down", "s.txt:1: expected key down|up NAME"},
        {"5 key press tab", "s.txt:1: expected key down or key up"},
        {"5 key down q", "s.txt:1: expected a key left, right, up, down, tab, shift, return, space or escape"},
        {"5 click A later", "s.txt:1: expected click NAME or click NAME input"},
        {"5 tilt 1 2", "s.txt:1: expected tilt X or tilt X Y Z"},
        {"5 pointer down 1 2 -1", "s.txt:1: expected a finger number"},
        {"5 pointer cancel 1", "s.txt:1: expected pointer down|move|up X Y"},
        {"5 dt", "s.txt:1: expected dt SECONDS"},
        {"5 dt 0.01 0.5", "s.txt:1: expected a frame time from 0 to 0.25 seconds, got '0.5'"},
        {"5 ticks", "s.txt:1: expected ticks TENTHS-OF-MS [CHANGES]"},
        {"5 ticks 2501", "s.txt:1: expected a frame time from 0 to 2500 tenths of a millisecond, got '2501'"},
        {"5 ticks 167 OO~", "s.txt:1: expected letters of frame time changes that keep it from 0 to 2500"},
        {"5 ticks 2 NNN", "s.txt:1: expected letters of frame time changes that keep it from 0 to 2500"},
    };
    for (const Case& c : cases) {
        try {
            parseScript(c.text, "s.txt");
            // Records the failure without leaving the loop, so the remaining rows are still tried.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScriptError& e) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test; details may follow the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
    }
}

// What a replay writes beside the commands a person types: the finger of a
// pointer, a whole accelerometer reading, a click in the input step, frame times.
TEST(Script, ReadsWhatReplaysRecord) {
    // In the ticks line each letter changes the time before it, not the first one: 167, then N
    // gives 166, P 167, O 167 and m 197. Four letters therefore make five frame times, stored in
    // seconds.
    const Script s = parseScript(
        "3 pointer up 1 2 7\n"
        "4 pointer cancel\n"
        "5 tilt 0.5 -1 9.5\n"
        "6 click Window1 input\n"
        "7 dt 0.0167 0 0.25\n"
        "8 ticks 167 NPOm\n",
        "r.replay");
    ASSERT_EQ(s.commands.size(), 6u);
    // The finger comes third, after X and Y.
    EXPECT_EQ(s.commands[0].pointerId, 7);
    EXPECT_EQ(s.commands[1].action, PointerAction::Cancel);
    EXPECT_EQ(s.commands[2].tilt, engine::Vec3(0.5f, -1.0f, 9.5f));
    // The trailing word "input" sets this flag; it is no part of the click's name.
    EXPECT_TRUE(s.commands[3].inInputStep);
    // Both ends of the range, 0 and 0.25, are accepted.
    EXPECT_EQ(s.commands[4].times, (std::vector<float>{0.0167f, 0.0f, 0.25f}));
    // 'O' holds, 'N' one tenth of a millisecond less, 'P' one more, 'm' thirty more.
    EXPECT_EQ(s.commands[5].times, (std::vector<float>{0.0167f, 0.0166f, 0.0167f, 0.0167f, 0.0197f}));
}

// The words "up" and "down" are both actions and keys, so their place in the line decides: "key
// down up" presses the Up key, and "key down down" the Down key.
TEST(Script, KeyCommandsNameTheKeysTheKeyboardHas) {
    struct Case {
        const char* line;
        engine::input::Key key;
        bool down;
    } cases[] = {
        {"1 key down left", engine::input::Key::Left, true},     {"1 key up right", engine::input::Key::Right, false},
        {"1 key down up", engine::input::Key::Up, true},         {"1 key down down", engine::input::Key::Down, true},
        {"1 key down tab", engine::input::Key::Tab, true},       {"1 key up shift", engine::input::Key::Shift, false},
        {"1 key down return", engine::input::Key::Return, true}, {"1 key down space", engine::input::Key::Space, true},
        {"1 key down escape", engine::input::Key::Escape, true},
    };
    for (const Case& c : cases) {
        const Script s = parseScript(c.line, "s.txt");
        ASSERT_EQ(s.commands.size(), 1u) << c.line;
        EXPECT_EQ(s.commands[0].kind, CommandKind::Key) << c.line;
        EXPECT_EQ(s.commands[0].key, c.key) << c.line;
        EXPECT_EQ(s.commands[0].down, c.down) << c.line;
    }
}

TEST(Script, MessagesShowControlBytesEscapedAndWhole) {
    // A NUL byte would cut the message short; an escape sequence would reach the terminal.
    using namespace std::string_literals;
    // The s suffix keeps the full length of the literal. Built from a plain character pointer, the
    // string would end at the NUL, right after "jump".
    const std::string text = "5 jump\0\x1b[2J more"s;
    try {
        parseScript(text, "s.txt");
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
        // The whole message is compared. The unknown word runs on through the NUL and the escape
        // byte up to the next space, so "more" is not quoted.
        EXPECT_EQ(std::string(e.what()),
                  "s.txt:1: unknown command 'jump\\x00\\x1b[2J' (expected click, swipe, key, tilt, back, "
                  "pointer, dt, ticks or quit)");
    }
}

TEST(Options, ReadsFlagsAndRejectsBadOnes) {
    const Options o = parseOptions({"--headless", "--frames", "120", "--dt", "0.02", "--seed", "7", "--save-dir",
                                    "/tmp/s", "--script", "a.txt", "--trace", "-"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.saveDir, "/tmp/s");
    // A lone dash counts as the value of --trace and is not taken for another flag.
    EXPECT_EQ(o.trace, "-");
    // Each row must be refused as a whole, and must hold at least one word because bad[0] labels a
    // failure. "High" is refused where "high" is accepted, so the level names depend on case.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"--frames"},
             {"--frames", "ten"},
             {"--frames", "-3"},
             {"--dt", "0"},
             {"--dt", "1"},
             {"--bogus"},
             // An empty name must not fall back to the player's own save folder or the main scene.
             {"--save-dir", ""},
             {"--scene", ""},
             {"--script", ""},
             {"--trace", ""},
             {"--quality"},
             {"--quality", ""},
             {"--quality", "ultra"},
             {"--quality", "High"},
             // A replay brings its own input and seed.
             {"--replay", "r.replay", "--script", "a.txt"},
             {"--replay", "r.replay", "--seed", "3"},
             {"--replay", ""}}) {
        EXPECT_THROW(parseOptions(bad), UsageError) << bad[0];
    }
}

TEST(Options, QualityIsAutoUnlessALevelIsGiven) {
    EXPECT_EQ(parseOptions({}).quality, engine::render::Quality::Auto);
    struct Case {
        const char* text;
        engine::render::Quality quality;
    };
    // Every level is given after "--quality high", so the later flag has to win. The "auto" row
    // shows that naming it undoes an earlier choice and is not treated as if nothing had been
    // said.
    for (const Case& c : {Case{"low", engine::render::Quality::Low}, Case{"medium", engine::render::Quality::Medium},
                          Case{"high", engine::render::Quality::High}, Case{"auto", engine::render::Quality::Auto}})
        EXPECT_EQ(parseOptions({"--quality", "high", "--quality", c.text}).quality, c.quality) << c.text;
}

// The game's own flags are taken out first, around the engine's: what it says
// takes a value must be what the parser reads a value for.
TEST(Options, TakesValueAnswersForEveryFlagAsTheParserReadsIt) {
    // Kept by hand: a flag added to the parser is compared with takesValue only once it is listed
    // here.
    const char* flags[] = {"--headless", "--help",   "--version",  "--log",        "--frames",
                           "--dt",       "--seed",   "--save-dir", "--assets",     "--scene",
                           "--script",   "--replay", "--trace",    "--screenshot", "--quality"};
    // Each flag is parsed alone, with nothing after it, so one that needs a value has to complain
    // about the missing value.
    for (const char* flag : flags) {
        bool wantsValue = false;
        try {
            (void)parseOptions({flag});
        } catch (const UsageError& e) {
            // Only this wording counts as wanting a value; any other UsageError leaves the answer
            // at false. Changing the parser's message therefore means changing this text too.
            wantsValue = std::string(e.what()).find("expected a value after it") != std::string::npos;
        }
        EXPECT_EQ(takesValue(flag), wantsValue) << flag;
    }
}
