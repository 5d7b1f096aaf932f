/*
 * Checks that engine::safeForMessage turns control bytes and bytes that are not valid UTF-8 into
 * visible escapes, doubles backslashes and keeps ordinary text, non-ASCII letters included.
 */
#include "engine/core/Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(SafeForMessage, EscapesWhatATerminalWouldObeyAndKeepsTheRest) {
    const struct {
        const char* name;
        // Held as a std::string because the NUL case goes on after the zero byte: with the s
        // suffix "a\0b" is 3 bytes long, while a char pointer would end after the "a".
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain text", "pieces/Straight", "pieces/Straight"},
        {"a NUL byte keeps what follows", "a\0b"s, "a\\x00b"},
        {"an escape sequence", "\x1b[31mred", "\\x1b[31mred"},
        {"line breaks and tabs", "a\nb\tc\r", "a\\x0ab\\x09c\\x0d"},
        {"delete", "a\x7f", "a\\x7f"},
        {"a backslash, so escapes stay unambiguous", "C:\\x1b", "C:\\\\x1b"},
        {"UTF-8 letters", "Läufer ランナー", "Läufer ランナー"},
        {"a C1 control in UTF-8 (CSI)",
         "a\xc2\x9b"
         "31m",
         "a\\u009b31m"},
        {"a byte that is no UTF-8", "a\xff", "a\\xff"},
        {"a sequence cut short", "a\xe3\x83", "a\\xe3\\x83"},
        {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::safeForMessage(c.text), c.shown) << c.name;
}
