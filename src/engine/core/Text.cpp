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
    if (length > 0) out.append(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1));
}

std::string toText(Vec3 value) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f, %.1f)", value.x, value.y, value.z);
    return buffer;
}

}  // namespace engine
