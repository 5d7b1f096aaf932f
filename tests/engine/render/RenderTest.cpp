/*
 * Checks the render components as plain data, with no drawing: which layers a camera admits, how a
 * material keeps its named colours, and how both are filled from scene JSON. The first tests build
 * objects in code. The later ones register the render types and then pass JSON text to
 * data::loadSceneFromText, in that order, because the JSON names its behaviours by type. A good
 * scene is read back field by field, while a table of bad ones is run through a single
 * parameterised test that compares the reported file and path.
 */
#include "engine/EngineTypes.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Render.h"
#include "support/DataErrorAt.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {
// The two tints differ only in red, so a comparison that mixes them up fails on that channel
// alone. kOutside is also the value written as [0, 1, 0.17, 0.14] in the scene JSON further down.
const ColorRGBA kInside{1.0f, 1.0f, 0.17f, 0.14f};
const ColorRGBA kOutside{0.0f, 1.0f, 0.17f, 0.14f};
}  // namespace

TEST(CameraTest, CullingMaskAdmitsALayerWhenItsBitIsSet) {
    Scene scene;
    scene.setLayerName(9, "Navi");
    Camera camera;
    const int navi = scene.layerIndex("Navi");
    // Fatal on purpose: the number is used as a shift count below, and a negative one would make
    // the shift undefined.
    ASSERT_EQ(navi, 9);
    EXPECT_TRUE(camera.admits(navi));  // every layer by default

    // Off: every layer except the guide's.
    camera.cullingMask = ~(1u << navi);
    // Clearing bit 9 leaves 0xfffffdff, so the neighbours and both ends of the mask, layers 0 and
    // 31, must still be admitted.
    EXPECT_FALSE(camera.admits(navi));
    EXPECT_TRUE(camera.admits(0));
    EXPECT_TRUE(camera.admits(31));
    // On again: that bit set, the rest kept.
    camera.cullingMask |= 1u << navi;
    EXPECT_TRUE(camera.admits(navi));
    // 0xfffffdff | 0x200 gives back the full mask, which shows that switching one layer off and on
    // loses no other bit.
    EXPECT_EQ(camera.cullingMask, 0xffffffffu);

    camera.cullingMask = 0u;
    EXPECT_FALSE(camera.admits(0));
    // The mask has bits for layers 0 to 31 only. Numbers on either side of that range are expected
    // to be refused, not used as shift counts.
    EXPECT_FALSE(camera.admits(-1));
    EXPECT_FALSE(camera.admits(32));
}

TEST(MaterialTest, NamedColoursAreAddedReadAndReplaced) {
    Material m;
    m.color = {0.2f, 0.4f, 0.6f, 1.0f};
    EXPECT_FALSE(m.hasColor("_TintColor"));
    // Reading a name that was not set gives a default colour and no error, so hasColor is the way
    // to tell a missing colour from a stored one.
    EXPECT_EQ(m.getColor("_TintColor"), ColorRGBA{});
    // "_Color" is present without a setColor call because it names the material's own color field;
    // reading and writing by that name both reach the field.
    EXPECT_TRUE(m.hasColor("_Color"));
    EXPECT_EQ(m.getColor("_Color"), m.color);

    m.setColor("_TintColor", kInside);
    m.setColor("_TintColor", kOutside);
    EXPECT_TRUE(m.hasColor("_TintColor"));
    EXPECT_EQ(m.getColor("_TintColor"), kOutside);
    // Setting the same name twice must replace the entry. A second entry would make the size 2 and
    // leave it open which one a lookup finds.
    EXPECT_EQ(m.colors.size(), 1u);
    m.setColor("_Color", kInside);
    EXPECT_EQ(m.color, kInside);
}

// Instantiating has to give each object a material of its own. Were it shared with the template,
// the change to the first copy would show up in the second copy and in the template.
TEST(MeshRendererTest, EachRendererChangesOnlyItsOwnMaterial) {
    Scene scene;
    SceneObject area = scene.createTemplate("NaviArea");
    // The tint is set before the first instantiate, since the copies take their starting values
    // from the template at that moment.
    area.addBehaviour<MeshRenderer>().material.setColor("_TintColor", kOutside);
    SceneObject first = scene.instantiate(area);
    SceneObject second = scene.instantiate(area);

    first.behaviour<MeshRenderer>()->material.setColor("_TintColor", kInside);
    first.behaviour<MeshRenderer>()->material.textureOffset = {0.5f, 0.0f};
    EXPECT_EQ(second.behaviour<MeshRenderer>()->material.getColor("_TintColor"), kOutside);
    EXPECT_EQ(second.behaviour<MeshRenderer>()->material.textureOffset, Vec2(0.0f, 0.0f));
    EXPECT_EQ(area.behaviour<MeshRenderer>()->material.getColor("_TintColor"), kOutside);

    // A copy made after the change starts from the template, not from the changed copy.
    SceneObject third = scene.instantiate(area);
    EXPECT_EQ(third.behaviour<MeshRenderer>()->material.getColor("_TintColor"), kOutside);
}

namespace {

// GoogleTest builds a new fixture for each test, so the scene starts out empty. SetUp runs again
// for each test in the same process, so registerRenderTypes has to stand being called repeatedly.
struct RenderDataTest : ::testing::Test {
    void SetUp() override { registerRenderTypes(); }
    Scene scene;
};

}  // namespace

TEST_F(RenderDataTest, SceneDataFillCamerasRenderersAndLighting) {
    data::loadSceneFromText(scene, R"({
        "layers": {"8": "Navi"},
        "lighting": {"direction": [0, -2, 0], "color": "#ffeedd", "ambient": [0.1, 0.2, 0.3],
                     "groundAmbient": [0.3, 0.2, 0.1], "rim": [0.5, 0.5, 0.5], "occlusion": 0.75,
                     "fog": {"color": "#808080", "start": 20, "end": 90}},
        "objects": [
            {"name": "Main", "behaviours": [{"type": "Camera", "fieldOfView": 50, "cullingMask": ["Default", "Navi"]}]},
            {"name": "Event", "behaviours": [{"type": "Camera", "cullingMask": -1, "skySun": "#ffeeccaa",
                "sunElevation": 20, "skyClouds": "#ffffff80", "skyHills": "#558866"}]},
            {"name": "Guide", "layer": "Navi", "behaviours": [{"type": "MeshRenderer", "mesh": "arrow", "castShadow": true,
                "material": {"color": "#ff0000", "colors": {"_TintColor": [0, 1, 0.17, 0.14]}, "texture": "Stripes",
                             "textureScale": [2, 1], "textureOffset": [0.25, 0], "transparent": true,
                             "specular": 0.5, "gloss": 64, "emission": 0.25}}]}
        ]})",
                            "render.json");

    const Camera* main = scene.find("Main").behaviour<Camera>();
    ASSERT_NE(main, nullptr);
    // The mask may be given as a list of layer names. "Default" is layer 0 and "Navi" is named as
    // layer 8 in the same JSON, so the result is 1 + 256 = 0x101.
    EXPECT_EQ(main->cullingMask, (1u << 0) | (1u << 8));
    EXPECT_FLOAT_EQ(main->fieldOfView, 50.0f);
    const Camera* event = scene.find("Event").behaviour<Camera>();
    // A mask may also be a number, and -1 stands for all 32 bits.
    EXPECT_EQ(event->cullingMask, 0xffffffffu);
    EXPECT_FLOAT_EQ(event->sunElevation, 20.0f);
    // In an eight-digit colour the last two digits are alpha: aa is 170, and 170 / 255 is about
    // 0.667. The six digits of skyHills carry no alpha, so it is expected to be 1.
    EXPECT_NEAR(event->skySun.a, 0xaa / 255.0f, 1e-4f);
    EXPECT_NEAR(event->skyClouds.a, 0x80 / 255.0f, 1e-4f);
    EXPECT_FLOAT_EQ(event->skyHills.a, 1.0f);

    const MeshRenderer* guide = scene.find("Guide").behaviour<MeshRenderer>();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->mesh, MeshShape::Arrow);
    EXPECT_TRUE(guide->castShadow);
    EXPECT_EQ(guide->material.color, (ColorRGBA{1, 0, 0, 1}));
    EXPECT_EQ(guide->material.getColor("_TintColor"), kOutside);
    EXPECT_EQ(guide->material.texture, TexturePattern::Stripes);
    EXPECT_EQ(guide->material.textureOffset, Vec2(0.25f, 0.0f));
    EXPECT_TRUE(guide->material.transparent);
    EXPECT_FLOAT_EQ(guide->material.specular, 0.5f);
    EXPECT_FLOAT_EQ(guide->material.gloss, 64.0f);
    EXPECT_FLOAT_EQ(guide->material.emission, 0.25f);

    // The lighting block belongs to the scene as a whole, so it is looked up as an extension of
    // the scene and not on an object.
    const RenderSettings* lighting = scene.findExtension<RenderSettings>();
    ASSERT_NE(lighting, nullptr);
    // The JSON gives [0, -2, 0]; the loader is expected to scale it to length 1, which gives (0,
    // -1, 0).
    EXPECT_TRUE(math::nearlyEqual(lighting->lightDirection, {0, -1, 0}));
    EXPECT_EQ(lighting->ambient, (ColorRGBA{0.1f, 0.2f, 0.3f, 1.0f}));
    // The JSON has no key for this flag. It is expected to be on here, where groundAmbient is
    // given, just as fog below is on where a fog block is given.
    EXPECT_TRUE(lighting->hemisphere);
    EXPECT_EQ(lighting->groundAmbient, (ColorRGBA{0.3f, 0.2f, 0.1f, 1.0f}));
    EXPECT_EQ(lighting->rim, (ColorRGBA{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(lighting->occlusion, 0.75f);
    EXPECT_TRUE(lighting->fog);
    EXPECT_FLOAT_EQ(lighting->fogStart, 20.0f);
    EXPECT_FLOAT_EQ(lighting->fogEnd, 90.0f);
}

namespace {

// One malformed scene with the place its error must point to. The table fills the fields by
// position, so their order matters. The pointers refer to string literals, which outlive the
// tests, so copying a case is harmless.
struct BadRender {
    const char* name;
    const char* scene;
    const char* path;
    const char* expecting = "";  // a part of what the error says belongs there
};

// The types are registered first so that loading gets as far as the field under test.
class BadRenderDataTest : public ::testing::TestWithParam<BadRender> {
protected:
    void SetUp() override { registerRenderTypes(); }
};

}  // namespace

TEST_P(BadRenderDataTest, GivesTheFieldsPath) {
    Scene scene;
    // The load is handed over as a lambda so that it runs inside the helper, which judges the
    // error it ends with.
    EXPECT_TRUE(testsupport::failsWithDataError(
        [&] { data::loadSceneFromText(scene, GetParam().scene, "bad-render.json"); },
        {.file = "bad-render.json", .path = GetParam().path, .expecting = {GetParam().expecting}}));
    // Many of the bad scenes describe an object "A" whose behaviour is at fault; a failed load
    // must not leave it behind in the scene.
    EXPECT_EQ(scene.objectCount(), 0u);
}

// Paths name the deepest faulty value, with list positions counted from 0: cullingMask/1 is
// "Navi", the second entry, which no layer in that scene is called. MaskTooWide uses 8589934592,
// which is 2 to the power 33 and does not fit in 32 bits. When fog runs from 50 to 10, the error
// belongs to end, not start. The lambda turns each name into the test's suffix, so names must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRenderDataTest,
    ::testing::Values(
        BadRender{"UnknownMesh",
                  R"({"objects": [{"name": "A", "behaviours": [{"type": "MeshRenderer", "mesh": "cube"}]}]})",
                  "/objects/0/behaviours/0/mesh"},
        BadRender{
            "UnknownLayerInMask",
            R"({"objects": [{"name": "A", "behaviours": [{"type": "Camera", "cullingMask": ["Default", "Navi"]}]}]})",
            "/objects/0/behaviours/0/cullingMask/1"},
        BadRender{"MaskTooWide",
                  R"({"objects": [{"name": "A", "behaviours": [{"type": "Camera", "cullingMask": 8589934592}]}]})",
                  "/objects/0/behaviours/0/cullingMask"},
        BadRender{
            "MisspeltMaterialKey",
            R"({"objects": [{"name": "A", "behaviours": [{"type": "MeshRenderer", "material": {"colour": "#ffffff"}}]}]})",
            "/objects/0/behaviours/0/material/colour"},
        BadRender{"BadNamedColour",
                  R"({"objects": [{"name": "A", "behaviours": [{"type": "MeshRenderer",
                      "material": {"colors": {"_TintColor": "green"}}}]}]})",
                  "/objects/0/behaviours/0/material/colors/_TintColor"},
        BadRender{"FogEndsBeforeItStarts", R"({"lighting": {"fog": {"start": 50, "end": 10}}, "objects": []})",
                  "/lighting/fog/end"},
        BadRender{"NoLightDirection", R"({"lighting": {"direction": [0, 0, 0]}, "objects": []})",
                  "/lighting/direction"},
        BadRender{
            "HighlightAboveAMirrors",
            R"({"objects": [{"name": "A", "behaviours": [{"type": "MeshRenderer", "material": {"specular": 1.5}}]}]})",
            "/objects/0/behaviours/0/material/specular", "highlight strength from 0"},
        BadRender{"GlossOfNothing",
                  R"({"objects": [{"name": "A", "behaviours": [{"type": "MeshRenderer", "material": {"gloss": 0}}]}]})",
                  "/objects/0/behaviours/0/material/gloss", "tightness from 1"},
        BadRender{
            "NegativeGlow",
            R"({"objects": [{"name": "A", "behaviours": [{"type": "MeshRenderer", "material": {"emission": -1}}]}]})",
            "/objects/0/behaviours/0/material/emission", "glow from 0"},
        BadRender{
            "GlossAsText",
            R"({"objects": [{"name": "A", "behaviours": [{"type": "MeshRenderer", "material": {"gloss": "high"}}]}]})",
            "/objects/0/behaviours/0/material/gloss"},
        BadRender{
            "UnknownPattern",
            R"({"objects": [{"name": "A", "behaviours": [{"type": "MeshRenderer", "material": {"texture": "Marble"}}]}]})",
            "/objects/0/behaviours/0/material/texture"},
        BadRender{"OcclusionAboveAll", R"({"lighting": {"occlusion": 2}, "objects": []})", "/lighting/occlusion",
                  "occlusion from 0"},
        BadRender{"GroundAmbientNotAColour", R"({"lighting": {"groundAmbient": "dark"}, "objects": []})",
                  "/lighting/groundAmbient"},
        BadRender{"SunBelowTheHorizon",
                  R"({"objects": [{"name": "A", "behaviours": [{"type": "Camera", "sunElevation": -5}]}]})",
                  "/objects/0/behaviours/0/sunElevation"}),
    [](const ::testing::TestParamInfo<BadRender>& test) { return std::string(test.param.name); });
