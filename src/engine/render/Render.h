// The render model: cameras, mesh renderers with their own material, and the
// scene's light and fog settings. Headless runs keep the model; the window
// draws it.
#pragma once

#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// 32 layer bits; reads and writes like the plain integer it is. Scene data
// give an integer or an array of layer names.
struct LayerMask {
    std::uint32_t bits = 0xffffffffu;

    constexpr LayerMask() = default;
    constexpr LayerMask(std::uint32_t value) : bits(value) {}
    constexpr operator std::uint32_t() const { return bits; }
    LayerMask& operator|=(std::uint32_t value) {
        bits |= value;
        return *this;
    }
    LayerMask& operator&=(std::uint32_t value) {
        bits &= value;
        return *this;
    }
    LayerMask& operator^=(std::uint32_t value) {
        bits ^= value;
        return *this;
    }
};

template <>
struct FieldCodec<LayerMask> {
    static void read(const nlohmann::json& j, LayerMask& out, FieldReader& r);
};

class Camera : public BehaviourOf<Camera> {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    ColorRGBA clearColor{0.2f, 0.3f, 0.5f, 1.0f};
    bool skyGradient = false;
    ColorRGBA skyTop{0.3f, 0.5f, 0.9f, 1.0f};
    ColorRGBA skyBottom{0.8f, 0.9f, 1.0f, 1.0f};
    // Painted into the sky, each with its strength as alpha (0 leaves it
    // out): a sun where the key light comes from, though never higher than
    // sunElevation degrees so that a view looking ahead sees it; soft clouds
    // (two octaves of noise); two ranges of hills on the horizon, fading into the fog.
    ColorRGBA skySun{1.0f, 0.95f, 0.8f, 0.0f};
    float sunElevation = 90.0f;
    ColorRGBA skyClouds{1.0f, 1.0f, 1.0f, 0.0f};
    ColorRGBA skyHills{0.4f, 0.6f, 0.45f, 0.0f};
    LayerMask cullingMask;  // bit i admits layer i
    int depth = 0;          // higher draws later
    // With a focus and a clearance, the picture is drawn from where what
    // stands near the eye, or between it and the focus, does not fill it
    // (render/ViewClearance); the camera's object itself stays put.
    SceneObject focus;
    float clearance = 0.0f;  // metres; 0 draws from the object as it is

    bool admits(int layer) const { return layer >= 0 && layer < 32 && (cullingMask.bits >> layer) & 1u; }
};

// Stripes, checker and gradient blend two colours; noise, tiles, planks and
// stone add grooves and grain as well (render/DetailTextures), and the emblem
// is a coin's stamped face.
enum class TexturePattern { None, Stripes, Checker, Gradient, Noise, Tiles, Planks, Stone, Emblem };

// The shapes the renderer builds itself; scene data name them in lower case.
// A ball is a coarse sphere for small parts, such as a figure's joints.
enum class MeshShape { Box, Sphere, Cylinder, Capsule, Plane, Torus, Heart, Coin, Arrow, Quad, Ball };

struct Material {
    static constexpr std::string_view kMainColor = "_Color";

    ColorRGBA color;
    // Named colour properties such as "_TintColor".
    std::vector<std::pair<std::string, ColorRGBA>> colors;
    TexturePattern texture = TexturePattern::None;
    ColorRGBA textureColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec2 textureScale{1.0f, 1.0f};
    Vec2 textureOffset{0.0f, 0.0f};
    bool transparent = false;
    // The key light's highlight: its strength (0 none, 1 a mirror's) and how
    // tight it is (a Blinn-Phong exponent, 1 broad to 256 a pin-point).
    float specular = 0.0f;
    float gloss = 32.0f;
    // Light of its own, as a share of its colour: lit the same from every side.
    float emission = 0.0f;
    bool operator==(const Material&) const = default;

    // "_Color" is the main colour; other names are the named properties. A
    // name the material lacks reads as opaque white, the colour that tints nothing.
    ColorRGBA getColor(std::string_view name) const;
    // Adds the property when the material lacks it.
    void setColor(std::string_view name, ColorRGBA value);
    bool hasColor(std::string_view name) const;
};

// {"color", "colors": {name: colour}, "texture", "textureColor", "textureScale",
// "textureOffset", "transparent", "specular", "gloss", "emission"}, every key optional.
template <>
struct FieldCodec<Material> {
    static void read(const nlohmann::json& j, Material& out, FieldReader& r);
};

// Each renderer owns its material: changing one renderer's changes no other.
class MeshRenderer : public BehaviourOf<MeshRenderer> {
public:
    static constexpr bool kReusableCopy = true;  // effect copies are kept and reused
    MeshShape mesh = MeshShape::Box;
    Material material;
    bool castShadow = false;  // a soft round shadow under the object
    bool visible = true;
};

// The scene's key light (the sun), ambient light, rim light and fog, from
// the scene file's "lighting" section: {"direction": [x, y, z], "color": c,
// "ambient": c, "groundAmbient": c, "rim": c, "occlusion": 0 to 1, "fog":
// {"color": c, "start": metres, "end": metres}}. The ambient light is the sky's from above and
// groundAmbient's from below, blended by the way a surface faces (the same
// from every side without groundAmbient); the rim light brightens the edges a
// surface turns away from the eye, in the surface's own hue.
class RenderSettings : public SceneExtension {
public:
    explicit RenderSettings(Scene& scene) { (void)scene; }

    Vec3 lightDirection{-0.268f, -0.894f, 0.358f};  // the way the light travels, unit length
    ColorRGBA lightColor{1.0f, 0.96f, 0.9f, 1.0f};
    ColorRGBA ambient{0.45f, 0.5f, 0.6f, 1.0f};
    bool hemisphere = false;  // groundAmbient given
    ColorRGBA groundAmbient{0.45f, 0.5f, 0.6f, 1.0f};
    ColorRGBA rim{0.0f, 0.0f, 0.0f, 1.0f};
    float occlusion = 0.0f;  // how much of the meshes' baked occlusion shows, 0 to 1
    bool fog = false;
    ColorRGBA fogColor{0.8f, 0.9f, 1.0f, 1.0f};
    float fogStart = 30.0f;
    float fogEnd = 120.0f;

    // Reads a "lighting" section; every key is optional. Fails through `r`.
    void read(const nlohmann::json& section, FieldReader& r);
};

}  // namespace engine
