/*
 * Turns booleans, numbers and vectors into text, and makes foreign text fit to print. Single
 * floats go through std::to_chars, which gives the shortest digits that read back the same, while
 * vectors go through snprintf with one decimal. safeForMessage walks its input once and asks
 * utf8Length which bytes from 0x80 up form a character that can stay.
 */
#include "engine/core/Text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace engine {

std::string toText(bool value) { return value ? "true" : "false"; }
std::string toText(int value) { return std::to_string(value); }

std::string toText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double shortestDouble(float value) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double read = value;
    // Reading the short digits as a double gives the double nearest to them: 0.1f becomes 0.1, not
    // the widened 0.10000000149011612.
    std::from_chars(buffer, written.ptr, read);
    return read;
}

std::string toText(Vec2 value) {
    std::string text;
    appendText(text, value);
    return text;
}

void appendText(std::string& out, Vec2 value) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f)", value.x, value.y);
    // snprintf returns the length it wanted, not what it wrote. Two values near 1e38 need over 80
    // characters, so the min keeps append inside the buffer.
    if (length > 0) out.append(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1));
}

std::string toText(Vec3 value) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f, %.1f)", value.x, value.y, value.z);
    return buffer;
}

namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned int low = 0x80, high = 0xbf;  // the allowed range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) length = 2;
    else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // A smaller second byte would be an overlong form of a code point below U+0800; the 0x90
        // limit below does the same for U+10000.
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
    return length;
}

}  // namespace

std::string safeForMessage(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            // Doubled so that a backslash in the text cannot be mistaken for an escape written
            // here.
            if (c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t length = c >= 0x80 ? utf8Length(text, i) : 0;
        if (length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
            // U+0080 to U+009F: C1 controls, which some terminals obey like escapes.
            const auto code = static_cast<unsigned char>(text[i + 1]);
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 15];
        } else if (length > 0) {
            out.append(text.substr(i, length));
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        // A bad byte is skipped alone, so a character after it survives: c3 41 gives \xc3 and then
        // A.
        i += length > 0 ? length : 1;
    }
    return out;
}

}  // namespace engine
