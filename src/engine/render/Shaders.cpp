#include "engine/render/Shaders.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine::render {

namespace {

std::string header(GlApi api) {
    return api == GlApi::Es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

GLuint compile(GLenum kind, const std::string& source, std::string_view name) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        throw ShaderError(std::string(name) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                          " shader does not compile: " + log.data());
    }
    return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(GlApi api, std::string_view name, std::string_view vertexSource,
                             std::string_view fragmentSource) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, header(api) + std::string(vertexSource), name);
    GLuint fragment = 0;
    try {
        fragment = compile(GL_FRAGMENT_SHADER, header(api) + std::string(fragmentSource), name);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
        glGetProgramInfoLog(program_, length, nullptr, log.data());
        glDeleteProgram(program_);
        program_ = 0;
        throw ShaderError(std::string(name) + " program does not link: " + log.data());
    }
}

ShaderProgram::~ShaderProgram() {
    if (program_) glDeleteProgram(program_);
}

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept : program_(std::exchange(other.program_, 0)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        if (program_) glDeleteProgram(program_);
        program_ = std::exchange(other.program_, 0);
    }
    return *this;
}

namespace shaders {

namespace {

// Two sources as one, put together by the compiler: a piece of GLSL that
// two programs must share word for word is written once.
template <std::size_t First, std::size_t Second>
constexpr std::array<char, First + Second - 1> joined(const char (&first)[First], const char (&second)[Second]) {
    std::array<char, First + Second - 1> text{};
    for (std::size_t i = 0; i + 1 < First; ++i) text[i] = first[i];
    for (std::size_t i = 0; i < Second; ++i) text[First - 1 + i] = second[i];
    return text;
}

// Three, the first two already joined.
template <std::size_t First, std::size_t Second>
constexpr std::array<char, First + Second - 1> joined(const std::array<char, First>& first,
                                                      const char (&second)[Second]) {
    std::array<char, First + Second - 1> text{};
    for (std::size_t i = 0; i + 1 < First; ++i) text[i] = first[i];
    for (std::size_t i = 0; i < Second; ++i) text[First - 1 + i] = second[i];
    return text;
}

}  // namespace

// What a mesh's and a fin's vertex shaders share: the instance's
// attributes, the frame's light, and the light worked out at a vertex.
constexpr char kMeshLight[] = R"(
// Per instance: the object's matrices, colours, texture placement and surface.
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iColor;
layout(location = 12) in vec4 iPatternColor;
layout(location = 13) in vec4 iUvTransform;  // scale xy, offset zw
layout(location = 14) in vec4 iSurface;      // specular, gloss, emission, pattern layer
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uRim;
uniform float uOcclusion;
uniform vec3 uCameraPos;
uniform float uTwoSided;  // 1 for flat shapes seen from both sides
out vec2 vUv;
// The colours are the object's: not interpolated.
flat out vec4 vColor;
flat out vec4 vPatternColor;
out vec3 vToEye;
#ifdef PLAIN
out vec3 vLit;  // the colour lit: a plain colour is the same all over
#else
// The light a pixel's colour takes is vLight + vChromaLight times the
// colour's chroma, plus the highlight.
out vec3 vLight;
out vec3 vChromaLight;
out float vHighlight;
#endif
flat out float vLayer;
// `normal` in the object's own space.
void light(vec3 world, vec3 normal, vec2 uv, float occlusion) {
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * normal);
    vec3 toEye = uCameraPos - world;
    float eyeDistance = length(toEye);
    vec3 v = toEye / max(eyeDistance, 1e-4);
    if (uTwoSided > 0.5 && dot(n, v) < 0.0) n = -n;
    float facing = dot(n, -uLightDir);
    float diffuse = max(facing + 0.25, 0.0) * 0.8;
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5) * mix(1.0, occlusion, uOcclusion);
    float shade = 0.35 * (1.0 - diffuse);  // how far the colour's chroma is pushed up
    // The rim light on the edges turned away from the eye; it lights what stands, not the floor.
    float edge = 1.0 - abs(dot(n, v));
    vec3 direct = uLightColor * diffuse + iSurface.z + uRim * (edge * edge * edge * (1.0 - n.y * n.y));
    float highlight = iSurface.x * pow(max(dot(n, normalize(v - uLightDir)), 0.0), iSurface.y) * step(0.0, facing);
#ifdef PLAIN
    vec3 albedo = iColor.rgb;
    vec3 chroma = albedo / max(max(albedo.r, albedo.g), max(albedo.b, 1e-3));
    vLit = albedo * (ambient * mix(vec3(1.0), chroma, shade) + direct) + uLightColor * highlight;
#else
    vLight = ambient * (1.0 - shade) + direct;
    vChromaLight = ambient * shade;
    vHighlight = highlight;
#endif
    vToEye = toEye;
    vUv = uv * iUvTransform.xy + iUvTransform.zw;
    vColor = iColor;
    vPatternColor = iPatternColor;
    vLayer = iSurface.w;
}
mat4 model() { return mat4(iModel0, iModel1, iModel2, iModel3); }
)";

// What the two kinds of fin share: where a fin's vertex is drawn, `p` in
// clip space moved `reach` pixels along `outward` (a direction on the
// screen). The fin's outer side is drawn as if a little nearer the eye (the
// eye's own w is 0), by as much as a floor seen at a low angle comes nearer
// across a pixel: the floor a box stands on rises toward the eye beyond the
// box's foot and would hide the fin there. On the edge itself it is drawn
// almost where it lies, so that the outline of what stands behind another
// object does not show through it.
constexpr char kFinPlace[] = R"(
uniform vec2 uPixel;  // one pixel in normalised device units
out float vFin;       // 0 on the edge, 1 a pixel out
const vec4 kAway = vec4(2.0, 2.0, 2.0, 1.0);  // outside the view: nothing drawn
vec4 finVertex(vec4 p, vec2 outward, float reach) {
    vec4 nearer = mix(p, uViewProj * vec4(uCameraPos, 1.0), 0.0005 + 4.0 * uPixel.y * reach);
    vFin = reach;
    return vec4(p.xy + outward * uPixel * p.w * reach, nearer.z / nearer.w * p.w, p.w);
}
)";
constexpr auto kFinShared = joined(kMeshLight, kFinPlace);

// The light is worked out per vertex (hemisphere ambient, a key light
// wrapped a little round the side turned away, a Blinn-Phong highlight, a
// rim light on what stands, glow), so that a pixel pays for one texture
// fetch, the shade's chroma and the fog, which changes across the course's
// big flat faces; the round shapes, which carry the highlights and rims, are
// finely cut. Where the key light does not
// reach, the colour's own chroma is pushed up a little, so that a shaded
// side stays in its hue instead of going grey-brown.
constexpr auto kMeshVertexSource = joined(kMeshLight, R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aOcclusion;
void main() {
    vec4 world = model() * vec4(aPosition, 1.0);
    light(world.xyz, aNormal, aUv, aOcclusion);
    gl_Position = uViewProj * world;
}
)");
const char* const kMeshVertex = kMeshVertexSource.data();

// A fin (MeshFins.h): lit as its near face is at its end, laid on the
// screen a pixel outward from that face, or folded away out of sight where
// the edge is no outline or break of the shading.
constexpr auto kFinVertexSource = joined(kFinShared, R"(
layout(location = 0) in vec4 aPositionFarX;
layout(location = 1) in vec4 aNormalFarY;
layout(location = 2) in vec4 aUvFarZFlags;
layout(location = 3) in vec4 aOtherOcclusion;
layout(location = 15) in vec3 aInside;
void main() {
    int flags = int(aUvFarZFlags.w + 0.5);
    vec3 here = aPositionFarX.xyz, there = aOtherOcclusion.xyz;
    mat4 m = model();
    mat3 toWorld = mat3(iNormal0, iNormal1, iNormal2);
    vec3 nearFace = cross(there - here, aInside - here) * ((flags & 2) != 0 ? -1.0 : 1.0);
    vec3 farFace = vec3(aPositionFarX.w, aNormalFarY.w, aUvFarZFlags.z);
    vec4 world = m * vec4(here, 1.0);
    vec3 toEye = uCameraPos - world.xyz;
    bool nearSeen = uTwoSided > 0.5 || dot(toWorld * nearFace, toEye) > 0.0;
    bool farSeen = dot(toWorld * farFace, toEye) > 0.0;
    bool shown = (flags & 1) != 0 ? nearSeen : nearSeen != farSeen;
    vec4 p = uViewProj * world;
    vec4 q = uViewProj * (m * vec4(there, 1.0));
    vec4 inside = uViewProj * (m * vec4(aInside, 1.0));
    // An edge that reaches behind the eye is cut where it crosses the near plane.
    const float kNear = 1e-3;
    if (p.w < kNear && q.w > kNear) p = mix(p, q, (kNear - p.w) / (q.w - p.w));
    else if (q.w < kNear && p.w > kNear) q = mix(q, p, (kNear - q.w) / (p.w - q.w));
    vec2 along = (q.xy / q.w - p.xy / p.w) / uPixel;
    if (!shown || p.w < kNear || q.w < kNear || dot(along, along) < 1e-6) {
        gl_Position = kAway;
        vFin = 0.0;
        return;
    }
    light(world.xyz, aNormalFarY.xyz, aUvFarZFlags.xy, aOtherOcclusion.w);
    // Outward: the side of the edge the face's third corner is not on (the
    // projected triangle's turn, with the corner's w for one behind the eye);
    // on an outline both faces lie on one side of it.
    vec2 outward = normalize(vec2(along.y, -along.x));
    if (determinant(mat3(p.xyw, q.xyw, inside.xyw)) * inside.w < 0.0) outward = -outward;
    gl_Position = finVertex(p, outward, float((flags & 4) != 0));
}
)");

// A round shape's fins, six vertices each from the vertex's number: laid
// round the outline of the sphere as the eye sees it, which in the
// sphere's own space is a circle wherever the object's matrix stretches
// it. The mesh's facets lie inside that circle by up to uRound.y of its
// radius; the fins start there.
constexpr auto kRingVertexSource = joined(kFinShared, R"(
uniform vec2 uRound;      // fins round the outline; where they start, as a share of its radius
uniform vec2 uBaseOcclusion;  // the shape's baked occlusion: at its foot, and its reach
void main() {
    int corner = gl_VertexID % 6;
    bool second = corner == 1 || corner == 4 || corner == 5;
    bool outer = corner == 2 || corner == 3 || corner == 5;
    float angle = 6.2831853 * float(gl_VertexID / 6 + (second ? 1 : 0)) / uRound.x;
    mat4 m = model();
    // The normal matrix is the inverse of the object's, turned over.
    vec3 eye = transpose(mat3(iNormal0, iNormal1, iNormal2)) * (uCameraPos - m[3].xyz);
    const float r = 0.5;
    float d2 = dot(eye, eye);
    vec4 centre = uViewProj * m[3];
    if (d2 < r * r * 1.01 || centre.w < 1e-3) {
        gl_Position = kAway;
        vFin = 0.0;
        return;
    }
    vec3 axis = eye * inversesqrt(d2);
    vec3 u = normalize(cross(axis, abs(axis.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0)));
    vec3 w = cross(axis, u);
    vec3 normal = (eye * (r / d2) + sqrt(1.0 - r * r / d2) * (cos(angle) * u + sin(angle) * w));
    vec3 onOutline = normal * r;
    vec3 ringCentre = eye * (r * r / d2);
    vec3 here = ringCentre + (onOutline - ringCentre) * uRound.y;
    vec4 world = m * vec4(here, 1.0);
    vec4 p = uViewProj * world;
    if (p.w < 1e-3) {
        gl_Position = kAway;
        vFin = 0.0;
        return;
    }
    float t = clamp(here.y / (r * 2.0 * uBaseOcclusion.y) + 0.5 / uBaseOcclusion.y, 0.0, 1.0);
    vec2 uv = vec2(fract(atan(normal.z, normal.x) * (1.0 / 6.2831853)), normal.y * 0.5 + 0.5);
    light(world.xyz, normal, uv, uBaseOcclusion.x + (1.0 - uBaseOcclusion.x) * t * (2.0 - t));
    vec2 outward = normalize((p.xy / p.w - centre.xy / centre.w) / uPixel);
    gl_Position = finVertex(p, outward, outer ? 1.0 : 0.0);
}
)");
const char* const kRingVertex = kRingVertexSource.data();

const char* const kFinVertex = kFinVertexSource.data();

// One fetch of the pattern layer blends and shades the colour; plain
// materials are drawn with PLAIN defined, which reads none and is lit whole
// at the vertices (its colour, and so its chroma, is the same all over).
const char* const kMeshFragment = R"(
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vPatternColor;
in vec3 vToEye;
#ifdef PLAIN
in vec3 vLit;
#else
in vec3 vLight;
in vec3 vChromaLight;
in float vHighlight;
#endif
flat in float vLayer;
uniform vec3 uLightColor;
uniform vec3 uFog;  // on (0/1), start, one over the distance from start to end
uniform vec3 uFogColor;
uniform highp sampler2DArray uDetail;
#ifdef FIN
in float vFin;
#endif
out vec4 fragColor;
void main() {
#ifdef PLAIN
    vec3 lit = vLit;
#else
    vec2 detail = texture(uDetail, vec3(vUv, vLayer)).rg;
    vec3 albedo = mix(vColor.rgb, vPatternColor.rgb, detail.r * vPatternColor.a) * detail.g;
    vec3 chroma = albedo * (1.0 / max(max(albedo.r, albedo.g), max(albedo.b, 1e-3)));
    vec3 lit = albedo * (vLight + vChromaLight * chroma) + uLightColor * vHighlight;
#endif
    float fog = uFog.x * clamp((length(vToEye) - uFog.y) * uFog.z, 0.0, 1.0);
    vec3 colour = mix(lit, uFogColor, fog);
#ifdef FIN
    // Fading out over a pixel from the edge, as if the shape were half a
    // pixel larger and smoothed on both sides: its own pixels are drawn whole.
    fragColor = vec4(colour, 1.0 - vFin);
#else
    fragColor = vec4(colour, vColor.a);
#endif
}
)";

// The shadow's strength comes as its colour's alpha.
const char* const kShadowFragment = R"(
in vec2 vUv;
flat in vec4 vColor;
in vec3 vToEye;
uniform vec3 uFog;
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    float fog = uFog.x * clamp((length(vToEye) - uFog.y) * uFog.z, 0.0, 1.0);
    fragColor = vec4(0.0, 0.0, 0.0, vColor.a * (1.0 - smoothstep(0.15, 1.0, r)) * (1.0 - fog));
}
)";

// At the far plane (z = w), so that depth testing leaves only the pixels no
// object covers. The sky is a grid of kSkyColumns x kSkyRows cells over the
// screen, made from the vertex index alone; what changes slowly across it
// (the gradient, the sun's glow, the hills' outline, the clouds, which are
// soft and large) is worked out at its corners, so that a pixel pays only
// for the sun's disc and two hill edges, and the cells that show neither
// (the sky above the hills away from the sun, the ground's haze below the
// horizon) are drawn with FAR_FROM_HILLS_AND_SUN defined, which pays for
// nothing. Everything melts into
// the fog's colour toward the horizon, so that fogged ground meets the sky
// without a seam. Each part is weighed by its strength, 0 leaving it out.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform vec3 uHorizon;
uniform vec4 uSun;
uniform vec3 uSunDir;
uniform vec4 uHills;
uniform vec4 uClouds;
uniform float uNoiseLayer;
uniform highp sampler2DArray uDetail;
uniform vec2 uGrid;  // columns, rows
uniform vec2 uCell;  // a cell's size in normalised device units; the last column and row end at the edge
const float kRidgeSoftness = 0.003;
out vec3 vDir;
out vec3 vSky;
// Of the far and the near ridge: their heights (in sky height) over the
// width of their soft edge, and one over the heights, for the haze; and the
// sun's strength faded toward the horizon. They change slowly across a cell.
out vec2 vRidgeEdge;
out vec2 vRidgeInverse;
out float vSunStrength;
float ridge(float along, float base, float seed) {
    return base * (1.0 + 0.55 * sin(along * 3.0 + seed) + 0.3 * sin(along * 7.0 + seed * 2.3) +
                   0.15 * sin(along * 17.0 + seed * 4.1));
}
void main() {
    int cell = gl_VertexID / 6;
    int corner = gl_VertexID - cell * 6;
    int columns = int(uGrid.x);
    vec2 at = vec2(float(cell - (cell / columns) * columns), float(cell / columns));
    // Two triangles per cell: corners (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
    at += corner == 1 || corner == 2 || corner == 4 ? vec2(1.0, 0.0) : vec2(0.0);
    at += corner == 2 || corner == 4 || corner == 5 ? vec2(0.0, 1.0) : vec2(0.0);
    vec2 p = min(at * uCell - 1.0, vec2(1.0));
    vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    float up = dir.y;
    float clear = smoothstep(0.0, 0.15, up);
    float toSun = max(dot(dir, uSunDir), 0.0);
    vec3 sky = mix(uBottom.rgb, uTop.rgb, smoothstep(0.0, 0.6, up)) +
               uSun.rgb * (uSun.a * (0.35 * pow(toSun, 48.0) + 0.12 * pow(toSun, 6.0)));
    // Clouds: a plane of noise seen from below, two octaves of the noise layer.
    vec2 plane = dir.xz / max(up, 0.06);
    float noise = 0.6 * textureLod(uDetail, vec3(plane * 0.05, uNoiseLayer), 1.0).r +
                  0.4 * textureLod(uDetail, vec3(plane * 0.13 + vec2(0.3, 0.1), uNoiseLayer), 1.0).r;
    float cover = smoothstep(0.4, 0.58, noise) * smoothstep(0.03, 0.25, up) * uClouds.a;
    sky = mix(sky, uClouds.rgb * mix(0.8, 1.0, cover), cover);
    vSky = mix(uHorizon, sky, clear);
    float along = atan(dir.x, dir.z);
    vec2 heights = vec2(ridge(along, 0.05, 1.3), ridge(along, 0.03, 4.7));
    vRidgeEdge = heights / kRidgeSoftness;
    vRidgeInverse = 1.0 / max(heights, vec2(1e-4));
    vSunStrength = uSun.a * smoothstep(0.0, 0.05, dir.y);
    vDir = dir;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vDir;
in vec3 vSky;
in vec2 vRidgeEdge;
in vec2 vRidgeInverse;
in float vSunStrength;
uniform vec4 uSun;
uniform vec3 uSunDir;
uniform vec3 uHorizon;
uniform vec4 uHills;
out vec4 fragColor;
void main() {
#ifdef FAR_FROM_HILLS_AND_SUN
    vec3 sky = vSky;
#else
    vec3 dir = normalize(vDir);
    vec3 sky = vSky + uSun.rgb * (vSunStrength * smoothstep(0.9985, 0.9992, dot(dir, uSunDir)));
    // Hazed toward their feet; their edges a little soft, a few pixels of a portrait view.
    vec2 haze = clamp(dir.y * vRidgeInverse, 0.0, 1.0) * vec2(0.4, 0.75);
    vec2 hill = clamp(vRidgeEdge - dir.y * (1.0 / 0.003) + 0.5, 0.0, 1.0) * uHills.a;
    sky = mix(sky, mix(uHorizon, uHills.rgb, haze.x), hill.x);
    sky = mix(sky, mix(uHorizon, uHills.rgb, haze.y), hill.y);
#endif
    fragColor = vec4(sky, 1.0);
}
)";

// A triangle over the whole output, its texture coordinates 0 to 1 across it.
const char* const kFullScreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kCopyFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uScene, vUv).rgb, 1.0); }
)";

}  // namespace shaders

}  // namespace engine::render
