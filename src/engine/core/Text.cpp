#include "engine/core/Text.h"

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

std::string toText(Vec2 value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f)", value.x, value.y);
    return buffer;
}

std::string toText(Vec3 value) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f, %.1f)", value.x, value.y, value.z);
    return buffer;
}

}  // namespace engine
