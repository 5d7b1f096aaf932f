// Draws the scene's 3D view: every active camera in depth order (the first
// paints the background with its clear colour or sky gradient, later ones
// draw over it with fresh depth), the mesh renderers its culling mask admits,
// lit by the scene's sun and ambient light, fogged, with soft round shadows
// under the renderers that cast them.
//
// A material's pattern blends its colour toward textureColor and shades it
// with the pattern's grooves; its specular, gloss and emission add a
// highlight and a glow (docs/ART.md describes the look). A material
// with the "_TintColor" property, or marked transparent, is see-through: the
// tint multiplies its colour, alpha included.
#pragma once

#include "engine/core/BackgroundJobs.h"
#include "engine/render/FrameProfiler.h"
#include "engine/render/MeshFins.h"
#include "engine/render/Meshes.h"
#include "engine/render/Shaders.h"
#include "engine/render/ViewClearance.h"

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

class SceneRenderer {
public:
    // Needs a current context; throws ShaderError.
    explicit SceneRenderer(GlApi api);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Works out the next picture of a view `width` x `height` pixels large:
    // each camera's objects in drawing order, where the shadows fall (which
    // physics answers) and which of the sky's cells need the full sky. It
    // makes no GL call and keeps nothing of the scene that drawing reads,
    // and it fills a plan of its own, so the scene may go on to its next
    // frame, and its next picture be prepared, while the one handed over is
    // drawn on another thread.
    void prepare(Scene& scene, int width, int height);
    // The picture handed over, into the bound framebuffer, `width` x
    // `height` pixels (the size prepared, unless the picture must fill
    // another size for one frame). With no active camera the picture is
    // black.
    void draw(int width, int height);
    // Whether prepare found a camera to draw with.
    bool hasCamera() const { return plans_[next_].viewCount > 0; }
    // Makes the picture last prepared the one that draw draws, and frees
    // the other for the next prepare: the next picture can be prepared
    // while this one is drawn. Never called during a draw.
    void handOver() { next_ ^= 1; }
    // The size of the view handed over.
    int width() const { return plans_[next_ ^ 1].width; }
    int height() const { return plans_[next_ ^ 1].height; }
    // On by default. Off leaves the shadows undrawn; where they fall is
    // still asked of physics, whose answers bring its poses up to date, so
    // the game runs the same either way.
    void setShadows(bool on) { shadowsOn_ = on; }
    bool shadows() const { return shadowsOn_; }
    // On by default: the opaque objects' outlines and the breaks in their
    // shading smoothed by fins (MeshFins.h). Off leaves hard edges.
    void setEdgeFins(bool on) { finsOn_ = on; }
    bool edgeFins() const { return finsOn_; }
    // For a frame whose 3D view is hidden and so not drawn: its figures are 0.
    void skipFrame() { plans_[next_].stats = {}; }

    // The timing mode: each section of the drawing (the sky, the shadows,
    // and the objects of each kind) timed by `profiler`, the kind of a
    // renderer's object named by `kindOf` ("scene" without one). Objects of
    // one kind are drawn together, so a frame takes a few more calls than
    // without. Null turns it off.
    using KindOf = std::function<std::string_view(SceneObject)>;
    void setProfiler(FrameProfiler* profiler, KindOf kindOf = {});

    struct Stats {
        int cameras = 0;
        int drawn = 0;     // renderers drawn, summed over cameras
        int shadows = 0;   // shadows drawn, summed over cameras
        int calls = 0;     // draw calls of meshes, their fins and shadows
        long indices = 0;  // vertex indices those calls drew, every instance counted
        int skyCells = 0;  // of the sky's grid, those not hidden whole by a box or plane
        // Big planes (the ground) drawn only within the part of the screen
        // where the boxes before them leave them showing, or not at all.
        int clippedPlanes = 0;
    };
    // Of the picture handed over (and drawn).
    const Stats& lastFrame() const { return plans_[next_ ^ 1].stats; }

    // The colour a material is drawn with: its colour times its tint.
    static ColorRGBA surfaceColor(const Material& material);
    static bool isTranslucent(const Material& material);

private:
    struct GpuMesh {
        GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
        GLsizei indexCount = 0;
        GLuint finVao = 0, finVertexBuffer = 0, finIndexBuffer = 0;
        GLsizei finIndexCount = 0;
        int roundSlices = 0;  // fins round the outline instead (MeshData)
        float occlusionFloor = 1.0f, occlusionReach = 1.0f;
        bool doubleSided = false;
        float radius = 0.0f;
        Vec3 boundsMin{0.0f}, boundsMax{0.0f};
    };
    // What the vertex shader reads per drawn object.
    struct Instance {
        glm::mat4 model{1.0f};
        glm::vec3 normal[3]{};
        ColorRGBA color;
        ColorRGBA patternColor;
        glm::vec4 uvTransform{1.0f, 1.0f, 0.0f, 0.0f};
        glm::vec4 surface{0.0f, 1.0f, 0.0f, 0.0f};  // specular, gloss, emission, pattern layer
    };
    struct Item {
        const MeshRenderer* renderer = nullptr;  // read while preparing only
        Instance instance;
        Vec3 centre{0.0f};  // of the bounding sphere, world
        float radius = 0.0f;
        int layer = 0;
        bool mirrored = false;  // a mirroring scale turns the winding over
        bool translucent = false;
        bool plain = false;  // no pattern
        float depth = 0.0f;  // along the current camera's view
        int kind = 0;        // in kinds_; always 0 outside the timing mode
        WorldBox box;        // world-aligned, around the mesh
    };
    struct Shadow {
        Instance instance;  // strength as the colour's alpha
        Vec3 centre{0.0f};
        float radius = 0.0f;
        int layer = 0;
    };
    // Consecutive instances drawn with one call.
    struct Run {
        MeshShape mesh = MeshShape::Box;
        bool mirrored = false;
        bool shadow = false;
        bool plain = false;
        int kind = 0;
        std::size_t first = 0;
        std::size_t count = 0;
        glm::ivec4 scissor{0};  // x, y, width, height in pixels; no width: the whole picture
    };

    // One camera's picture as prepare worked it out: all that drawing it needs.
    struct View {
        glm::mat4 viewProj{1.0f};
        glm::mat4 inverseViewProj{1.0f};  // with a sky
        Vec3 eye{0.0f};
        bool first = false;  // paints the background
        bool sky = false;    // a sky gradient, drawn where nothing covers the far plane
        ColorRGBA clearColor;
        ColorRGBA skyTop, skyBottom, skySun, skyClouds, skyHills;
        Vec3 sunDirection{0.0f};
        glm::ivec2 skyCellPixels{1};             // a cell's size
        Vec2 skyCell{0.1f};                      // the same in normalised device units
        std::vector<std::uint16_t> skyVertices;  // the detailed cells' first
        std::size_t skyDetailed = 0;
        // Its runs: opaque ones from `firstRun`, then shadows, then see-through ones.
        std::size_t firstRun = 0, shadowRun = 0, translucentRun = 0, endRun = 0;
    };

    void gather(Scene& scene);
    void planView(const Camera& camera, int width, int height, View& view);
    void drawView(const View& view);
    void addRun(MeshShape mesh, bool mirrored, bool shadow, int kind, const Instance& instance, bool plain,
                glm::ivec4 scissor = glm::ivec4(0));
    void drawRuns(std::size_t first, std::size_t end);
    void drawRun(const Run& run);
    void drawFins(const View& view);
    static void uploadFins(GpuMesh& mesh, const MeshFins& fins);
    // The run's instances as the bound vertex array's per-instance attributes.
    void pointAtInstances(const Run& run);
    void drawSky(const View& view);
    // Fills the view's sky vertices and counts the detailed cells'; cells
    // that one of skyCovers_ hides whole are left out. Finds planeReach_.
    void sortSkyCells(View& view, bool sun, bool hills);
    // The sky's grid (see its shader): fine enough for the hills' outline and
    // the clouds' plane, a few hundred vertices.
    static constexpr int kSkyColumns = 12;
    static constexpr int kSkyRows = 20;
    static constexpr std::size_t kSkyCorners = std::size_t{kSkyColumns + 1} * (kSkyRows + 1);
    static constexpr std::size_t kSkyVertices = std::size_t{kSkyColumns} * kSkyRows * 6;
    // The grid's corners go by rows, from the bottom left.
    static std::size_t skyCorner(int row, int column) {
        const int at = row * (kSkyColumns + 1) + column;
        return static_cast<std::size_t>(at);
    }
    // For each plane among skyCovers_, the screen's cells where no box hides
    // it: those its corners' lines of sight (`coveredBy`, with where each
    // meets each cover in coverEntries_) do not all meet one box before it.
    void findPlaneReach(const View& view, const std::array<std::uint64_t, kSkyCorners>& coveredBy);
    int kindIndex(SceneObject object);
    void findShadow(Scene& scene, const Item& caster);
    WorldBox worldBox(MeshShape shape, const glm::mat4& model) const;
    // Where `camera` draws from: its object's place, or nearer its focus.
    Vec3 clearedEye(const Camera& camera, Vec3 eye);
    void setFrameUniforms(const ShaderProgram& program, const View& view);

    std::array<GpuMesh, kMeshShapeCount> meshes_{};
    ShaderProgram meshProgram_;
    ShaderProgram plainProgram_;  // the same without the pattern fetch
    ShaderProgram shadowProgram_;
    ShaderProgram finProgram_;
    ShaderProgram plainFinProgram_;
    ShaderProgram ringProgram_;  // a round shape's fins
    ShaderProgram plainRingProgram_;
    GLuint ringVao_ = 0;  // the instances' attributes alone
    // The sky's cells that may show the hills' outline or the sun's disc,
    // and (the second) the rest, which show only what their corners give.
    std::array<ShaderProgram, 2> skyPrograms_;
    GLuint skyCells_ = 0;  // the vertices of the cells each draws
    GLuint detail_ = 0;    // the pattern layers (DetailTextures), one texture array
    // Its texels, drawn while the title's first pictures (under the fade) show.
    BackgroundJobs background_;
    std::shared_future<std::vector<std::uint8_t>> detailTexels_;
    GLint meshTwoSided_ = -1, plainTwoSided_ = -1, shadowTwoSided_ = -1;
    const ShaderProgram* bound_ = nullptr;  // the program in use while runs are drawn
    GLuint emptyVao_ = 0;
    GLuint instanceBuffer_ = 0;
    std::size_t instanceCapacity_ = 0;

    std::vector<Item> items_;
    std::vector<WorldBox> boxes_;
    // Where each clearing camera's last picture was drawn from, so that the
    // next picture can follow on from it.
    struct HeldEye {
        SceneObject camera;
        Vec3 placed{0.0f};    // the camera object's own place then
        float height = 0.0f;  // the height the picture was drawn from
        std::uint64_t picture = 0;
    };
    std::vector<HeldEye> heldEyes_;
    std::uint64_t pictures_ = 0;  // drawn so far, with at least one camera
    std::vector<Shadow> shadows_;
    std::vector<const Camera*> cameras_;  // prepare's alone: drawing never reads the scene
    std::vector<const Item*> opaque_;
    // Boxes and planes big enough on the screen to hide a sky cell whole.
    static constexpr std::size_t kMostSkyCovers = 64;
    struct SkyCover {
        glm::mat4 toUnit{1.0f};  // from the world into the unit box (the inverse of its matrix)
        const Item* item = nullptr;
        bool plane = false;
    };
    std::vector<SkyCover> skyCovers_;
    std::vector<float> coverEntries_;  // per corner, per cover: where along its line of sight it meets it, or -1
    // A plane drawn only within `pixels` (nothing where it has no width).
    struct PlaneReach {
        const Item* item = nullptr;
        glm::ivec4 pixels{0};
    };
    std::vector<PlaneReach> planeReach_;
    std::vector<const Item*> translucent_;
    std::size_t sealedRuns_ = 0;  // runs before this one are never added to
    // A picture as prepare worked it out: all that drawing it reads. One is
    // prepared while the other, handed over, is drawn.
    struct Plan {
        std::vector<View> views;  // the first viewCount this picture's; the rest kept for their storage
        std::size_t viewCount = 0;
        int width = 1, height = 1;
        std::optional<RenderSettings> light;  // the scene's, as prepare found them
        std::vector<Instance> instances;
        std::vector<Run> runs;
        bool fins = false;
        Stats stats;
    };
    std::array<Plan, 2> plans_;
    std::size_t next_ = 0;  // the plan prepare fills
    bool shadowsOn_ = true;
    bool finsOn_ = true;
    FrameProfiler* profiler_ = nullptr;  // not owned; null outside the timing mode
    KindOf kindOf_;
    std::vector<std::string> kinds_{"scene"};
};

}  // namespace engine::render
