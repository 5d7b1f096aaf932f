/*
 * Looks up and stores a material's colours by name, the main colour in its own field and the
 * others in a list searched from the front.
 */
#include "engine/render/Render.h"

#include <algorithm>

namespace engine {

ColorRGBA Material::getColor(std::string_view name) const {
    if (name == kMainColor) return color;
    for (const auto& [propertyName, value] : colors)
        if (propertyName == name) return value;
    // An unknown name gives the default colour, which could also have been stored; hasColor tells
    // them apart.
    return ColorRGBA{};
}

void Material::setColor(std::string_view name, ColorRGBA value) {
    if (name == kMainColor) {
        color = value;
        return;
    }
    for (auto& [propertyName, current] : colors) {
        if (propertyName == name) {
            current = value;
            return;
        }
    }
    colors.emplace_back(std::string(name), value);
}

bool Material::hasColor(std::string_view name) const {
    return name == kMainColor ||
           std::any_of(colors.begin(), colors.end(), [name](const auto& entry) { return entry.first == name; });
}

}  // namespace engine
