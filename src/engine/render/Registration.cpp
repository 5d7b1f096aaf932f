/*
 * Turns scene data into the render model and tells the registry which names that data may use. The
 * codecs and RenderSettings::read check the shape of the JSON, refuse unknown keys, read into a
 * local copy and store it only at the end, so a failure partway leaves the target as it was. Error
 * positions are kept as a path in the FieldReader: a key is pushed before its value is read and
 * popped after. registerRenderTypes ties this to the loader.
 */
#include "engine/EngineTypes.h"

#include "engine/data/SceneLoader.h"
#include "engine/render/Render.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

// Reads `j[key]` into `out` with error positions below `key`.
template <class T>
void member(const nlohmann::json& j, const char* key, T& out, FieldReader& r) {
    // The key must be there, since indexing a const JSON object with a missing key is undefined.
    // The callers therefore test contains first.
    r.push(key);
    FieldCodec<T>::read(j[key], out, r);
    r.pop();
}

// Fails on the first key that is not in `keys`, so a misspelt optional key is reported instead of
// being passed over. Callers make sure `j` is an object first.
void expectKeys(const nlohmann::json& j, std::initializer_list<const char*> keys, FieldReader& r) {
    std::string names;
    // Joined for the message: color, start and end give "color, start, end".
    for (const char* k : keys) names += (names.empty() ? "" : ", ") + std::string(k);
    for (const auto& [key, value] : j.items()) {
        (void)value;
        bool known = false;
        for (const char* k : keys) known = known || key == k;
        if (!known) {
            r.push(key);
            r.fail("one of the keys " + names);
        }
    }
}

// A number from `low` to `high` at `j[key]`.
float within(const nlohmann::json& j, const char* key, float low, float high, const char* expected, FieldReader& r) {
    float value = 0.0f;
    member(j, key, value, r);
    // NaN compares false with both bounds, so only the isfinite test catches it.
    if (!std::isfinite(value) || value < low || value > high) {
        // member has already popped the key, so it is pushed again for the error to point at it.
        r.push(key);
        r.fail(expected);
    }
    return value;
}

// The upper bound is the largest float, so in effect only negative and non-finite values are
// refused.
float distance(const nlohmann::json& j, const char* key, FieldReader& r) {
    return within(j, key, 0.0f, std::numeric_limits<float>::max(), "a distance in metres, 0 or more", r);
}

}  // namespace

// Accepts an integer from INT32_MIN to UINT32_MAX, or an array of names looked up in the scene. An
// empty array gives 0, a mask that admits no layer, and a name given twice sets the same bit
// again.
void FieldCodec<LayerMask>::read(const nlohmann::json& j, LayerMask& out, FieldReader& r) {
    const char* expected = "a layer mask: an integer of 32 layer bits or an array of layer names";
    if (j.is_number_integer()) {
        // Tested while still unsigned: 18446744073709551615 would turn into -1 as a long long and
        // pass the range test below as a mask of all layers.
        if (j.is_number_unsigned() && j.get<unsigned long long>() > UINT32_MAX) r.fail(expected);
        const long long v = j.get<long long>();
        if (v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) r.fail(expected);
        // -1 and other negative values are the usual way to write "every layer" bits.
        out = LayerMask(static_cast<std::uint32_t>(v));
        return;
    }
    if (!j.is_array()) r.fail(expected);
    const Scene* scene = r.self().scene();
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < j.size(); ++i) {
        r.push(std::to_string(i));
        if (!j[i].is_string()) r.fail("a layer name");
        // With no scene to look names up in, each name counts as unknown. The steps below rely on
        // fail not returning, as a layer of -1 must not reach the shift.
        const int layer = scene ? scene->layerIndex(j[i].get<std::string>()) : -1;
        if (layer < 0) r.fail("the name of a layer defined in the scene's \"layers\"");
        // Layers 0 and 3 give 1 | 8 = 9.
        bits |= 1u << layer;
        r.pop();
    }
    out = LayerMask(bits);
}

// Starts from a default Material, not from what `out` held, so a key left out goes back to its
// default. RenderSettings::read does the opposite and keeps the present value.
void FieldCodec<Material>::read(const nlohmann::json& j, Material& out, FieldReader& r) {
    if (!j.is_object()) r.fail("a material {\"color\": ..., \"texture\": ..., ...}");
    expectKeys(j,
               {"color", "colors", "texture", "textureColor", "textureScale", "textureOffset", "transparent",
                "specular", "gloss", "emission"},
               r);
    Material m;
    if (j.contains("color")) member(j, "color", m.color, r);
    if (j.contains("colors")) {
        // Pushed by hand, as the names inside are the data's own and each goes on the path below
        // "colors".
        r.push("colors");
        const nlohmann::json& colors = j["colors"];
        if (!colors.is_object()) r.fail("an object of property name -> colour, such as {\"_TintColor\": \"#ffffff\"}");
        for (const auto& [name, value] : colors.items()) {
            ColorRGBA c;
            r.push(name);
            FieldCodec<ColorRGBA>::read(value, c, r);
            r.pop();
            m.setColor(name, c);
        }
        r.pop();
    }
    if (j.contains("texture")) member(j, "texture", m.texture, r);
    if (j.contains("textureColor")) member(j, "textureColor", m.textureColor, r);
    if (j.contains("textureScale")) member(j, "textureScale", m.textureScale, r);
    if (j.contains("textureOffset")) member(j, "textureOffset", m.textureOffset, r);
    if (j.contains("transparent")) member(j, "transparent", m.transparent, r);
    if (j.contains("specular"))
        m.specular = within(j, "specular", 0.0f, 1.0f, "a highlight strength from 0 (none) to 1", r);
    if (j.contains("gloss"))
        m.gloss = within(j, "gloss", 1.0f, 256.0f, "a highlight tightness from 1 (broad) to 256 (a pin-point)", r);
    if (j.contains("emission"))
        m.emission = within(j, "emission", 0.0f, 4.0f, "a glow from 0 (none) to 4 times the material's colour", r);
    out = std::move(m);
}

// Lays the section over the present settings: a key left out keeps its value, and a second section
// changes only what it names.
void RenderSettings::read(const nlohmann::json& j, FieldReader& r) {
    if (!j.is_object())
        r.fail(
            "an object {\"direction\", \"color\", \"ambient\", \"groundAmbient\", \"rim\", \"occlusion\", "
            "\"fog\"}");
    expectKeys(j, {"direction", "color", "ambient", "groundAmbient", "rim", "occlusion", "fog"}, r);
    RenderSettings s = *this;
    if (j.contains("direction")) {
        Vec3 d;
        member(j, "direction", d, r);
        const float length = glm::length(d);
        // Written as a negated comparison so that a NaN length fails too. The limit also keeps the
        // division below away from zero.
        if (!(length > 1e-6f) || !std::isfinite(length)) {
            r.push("direction");
            r.fail("a direction [x, y, z] of non-zero length");
        }
        // Scaled to the unit length that lightDirection promises: [0, -2, 0] has length 2 and
        // becomes [0, -1, 0].
        s.lightDirection = d / length;
    }
    if (j.contains("color")) member(j, "color", s.lightColor, r);
    if (j.contains("ambient")) member(j, "ambient", s.ambient, r);
    // Only ever switched on here; a later section without "groundAmbient" leaves it on.
    s.hemisphere = s.hemisphere || j.contains("groundAmbient");
    if (j.contains("groundAmbient")) member(j, "groundAmbient", s.groundAmbient, r);
    if (j.contains("rim")) member(j, "rim", s.rim, r);
    if (j.contains("occlusion"))
        s.occlusion = within(j, "occlusion", 0.0f, 1.0f, "a share of the baked occlusion from 0 (none) to 1", r);
    if (j.contains("fog")) {
        r.push("fog");
        const nlohmann::json& fogData = j["fog"];
        if (!fogData.is_object()) r.fail("an object {\"color\", \"start\", \"end\"}");
        expectKeys(fogData, {"color", "start", "end"}, r);
        // The key alone turns fog on: an empty object over the defaults gives fog from 30 to 120
        // metres.
        s.fog = true;
        if (fogData.contains("color")) member(fogData, "color", s.fogColor, r);
        if (fogData.contains("start")) s.fogStart = distance(fogData, "start", r);
        if (fogData.contains("end")) s.fogEnd = distance(fogData, "end", r);
        // Compared after both are merged, so a lone "start" of 150 fails against the default end
        // of 120. Equal distances fail as well, and the error points at "end" whichever key was
        // given.
        if (!(s.fogEnd > s.fogStart)) {
            r.push("end");
            r.fail("a fog end beyond the fog start");
        }
        r.pop();
    }
    // Reached only when the whole section was good. The fields are copied one by one, so a new
    // setting needs its line here or what was read for it is lost.
    lightDirection = s.lightDirection;
    lightColor = s.lightColor;
    ambient = s.ambient;
    hemisphere = s.hemisphere;
    groundAmbient = s.groundAmbient;
    rim = s.rim;
    occlusion = s.occlusion;
    fog = s.fog;
    fogColor = s.fogColor;
    fogStart = s.fogStart;
    fogEnd = s.fogEnd;
}

// The strings are the spellings scene data must use: patterns are capitalised, shapes are in lower
// case. Renaming a C++ member leaves the data readable as long as its string stays the same.
void registerRenderTypes() {
    registerEnum<TexturePattern>({{"None", TexturePattern::None},
                                  {"Stripes", TexturePattern::Stripes},
                                  {"Checker", TexturePattern::Checker},
                                  {"Gradient", TexturePattern::Gradient},
                                  {"Noise", TexturePattern::Noise},
                                  {"Tiles", TexturePattern::Tiles},
                                  {"Planks", TexturePattern::Planks},
                                  {"Stone", TexturePattern::Stone},
                                  {"Emblem", TexturePattern::Emblem}});
    registerEnum<MeshShape>({{"box", MeshShape::Box},
                             {"sphere", MeshShape::Sphere},
                             {"cylinder", MeshShape::Cylinder},
                             {"capsule", MeshShape::Capsule},
                             {"plane", MeshShape::Plane},
                             {"torus", MeshShape::Torus},
                             {"heart", MeshShape::Heart},
                             {"coin", MeshShape::Coin},
                             {"arrow", MeshShape::Arrow},
                             {"quad", MeshShape::Quad},
                             {"ball", MeshShape::Ball}});
    TypeRegistry& types = TypeRegistry::instance();
    // The field of view stops short of 0 and 180 degrees, where a perspective projection breaks
    // down.
    types.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView, range(1, 179))
        .field("nearClip", &Camera::nearClip, range(0.001, 1e6))
        .field("farClip", &Camera::farClip, range(0.001, 1e6))
        .field("clearColor", &Camera::clearColor)
        .field("skyGradient", &Camera::skyGradient)
        .field("skyTop", &Camera::skyTop)
        .field("skyBottom", &Camera::skyBottom)
        .field("skySun", &Camera::skySun)
        .field("sunElevation", &Camera::sunElevation, range(0, 90))
        .field("skyClouds", &Camera::skyClouds)
        .field("skyHills", &Camera::skyHills)
        .field("cullingMask", &Camera::cullingMask)
        .field("depth", &Camera::depth, range(-1000, 1000))
        .field("focus", &Camera::focus)
        .field("clearance", &Camera::clearance, range(0, 10));
    types.add<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::material)
        .field("castShadow", &MeshRenderer::castShadow)
        .field("visible", &MeshRenderer::visible);
    // Reads into the settings object the scene itself holds, so each scene has its own light and
    // fog.
    data::registerSection("lighting", [](Scene& scene, const nlohmann::json& section, FieldReader& r) {
        scene.extension<RenderSettings>().read(section, r);
    });
}

}  // namespace engine
