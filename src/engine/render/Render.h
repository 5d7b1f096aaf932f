// The render model: cameras, mesh renderers with their own material, and the
// scene's light and fog settings. Headless runs keep the model; the window
// draws it.
#pragma once

#include "engine/scene/Scene.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Camera : public BehaviourOf<Camera> {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    ColorRGBA clearColor{0.2f, 0.3f, 0.5f, 1.0f};
    bool skyGradient = false;
    ColorRGBA skyTop{0.3f, 0.5f, 0.9f, 1.0f};
    ColorRGBA skyBottom{0.8f, 0.9f, 1.0f, 1.0f};
    std::uint32_t cullingMask = 0xffffffffu;  // bit i admits layer i
    int depth = 0;                            // higher draws later

    bool admits(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }
};

enum class TexturePattern { None, Stripes, Checker, Gradient };

struct Material {
    ColorRGBA color;
    // Named colour properties such as "_TintColor".
    std::vector<std::pair<std::string, ColorRGBA>> colors;
    TexturePattern texture = TexturePattern::None;
    ColorRGBA textureColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec2 textureScale{1.0f, 1.0f};
    Vec2 textureOffset{0.0f, 0.0f};
    bool transparent = false;

    ColorRGBA getColor(std::string_view name) const;
    void setColor(std::string_view name, ColorRGBA value);
    bool hasColor(std::string_view name) const;
};

// Each renderer owns its material: changing one renderer's changes no other.
class MeshRenderer : public BehaviourOf<MeshRenderer> {
public:
    std::string mesh = "box";  // a built-in mesh by name
    Material material;
    bool castShadow = false;   // a soft round shadow under the object
    bool visible = true;
};

}  // namespace engine
