#include "engine/render/Shaders.h"

#include <algorithm>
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

// The light is worked out per vertex (hemisphere ambient, a key light
// wrapped a little round the side turned away, a Blinn-Phong highlight, a
// rim light on what stands, glow), so that a pixel pays for one texture
// fetch, the shade's chroma and the fog, which changes across the course's
// big flat faces; the round shapes, which carry the highlights and rims, are
// finely cut. Where the key light does not
// reach, the colour's own chroma is pushed up a little, so that a shaded
// side stays in its hue instead of going grey-brown.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aOcclusion;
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
out vec3 vAmbient;
out vec3 vDirect;  // the key light and the glow
out float vShade;  // how far the colour's chroma is pushed up
out float vHighlight;
flat out float vLayer;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    vec3 toEye = uCameraPos - world.xyz;
    float eyeDistance = length(toEye);
    vec3 v = toEye / max(eyeDistance, 1e-4);
    if (uTwoSided > 0.5 && dot(n, v) < 0.0) n = -n;
    float facing = dot(n, -uLightDir);
    float diffuse = max(facing + 0.25, 0.0) * 0.8;
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5) * mix(1.0, aOcclusion, uOcclusion);
    vAmbient = ambient;
    vShade = 0.35 * (1.0 - diffuse);
    // The rim light on the edges turned away from the eye; it lights what stands, not the floor.
    float edge = 1.0 - abs(dot(n, v));
    vDirect = uLightColor * diffuse + iSurface.z + uRim * (edge * edge * edge * (1.0 - n.y * n.y));
    vHighlight = iSurface.x * pow(max(dot(n, normalize(v - uLightDir)), 0.0), iSurface.y) * step(0.0, facing);
    vToEye = toEye;
    vUv = aUv * iUvTransform.xy + iUvTransform.zw;
    vColor = iColor;
    vPatternColor = iPatternColor;
    vLayer = iSurface.w;
    gl_Position = uViewProj * world;
}
)";

// One fetch of the pattern layer blends and shades the colour; plain
// materials are drawn with PLAIN defined, which reads none.
const char* const kMeshFragment = R"(
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vPatternColor;
in vec3 vToEye;
in vec3 vAmbient;
in vec3 vDirect;
in float vShade;
in float vHighlight;
flat in float vLayer;
uniform vec3 uLightColor;
uniform vec3 uFog;  // on (0/1), start, end
uniform vec3 uFogColor;
uniform highp sampler2DArray uDetail;
out vec4 fragColor;
void main() {
#ifdef PLAIN
    vec3 albedo = vColor.rgb;
#else
    vec2 detail = texture(uDetail, vec3(vUv, vLayer)).rg;
    vec3 albedo = mix(vColor.rgb, vPatternColor.rgb, detail.r * vPatternColor.a) * detail.g;
#endif
    vec3 chroma = albedo / max(max(albedo.r, albedo.g), max(albedo.b, 1e-3));
    vec3 light = vAmbient * mix(vec3(1.0), chroma, vShade) + vDirect;
    float fog = uFog.x * clamp((length(vToEye) - uFog.y) / max(uFog.z - uFog.y, 1e-3), 0.0, 1.0);
    fragColor = vec4(mix(albedo * light + uLightColor * vHighlight, uFogColor, fog), vColor.a);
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
    float fog = uFog.x * clamp((length(vToEye) - uFog.y) / max(uFog.z - uFog.y, 1e-3), 0.0, 1.0);
    fragColor = vec4(0.0, 0.0, 0.0, vColor.a * (1.0 - smoothstep(0.15, 1.0, r)) * (1.0 - fog));
}
)";

// At the far plane (z = w), so that depth testing leaves only the pixels no
// object covers. The sky is a grid of kSkyColumns x kSkyRows cells over the
// screen, made from the vertex index alone; what changes slowly across it
// (the gradient, the sun's glow, the hills' outline, the clouds, which are
// soft and large) is worked out at its corners, so that a pixel pays only
// for the sun's disc and two hill edges. Everything melts into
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
out vec3 vDir;
out vec3 vSky;
out vec2 vRidge;  // the far and the near ridge's height, in sky height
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
    vec2 p = at / uGrid * 2.0 - 1.0;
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
    vRidge = vec2(ridge(along, 0.05, 1.3), ridge(along, 0.03, 4.7));
    vDir = dir;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vDir;
in vec3 vSky;
in vec2 vRidge;
uniform vec4 uSun;
uniform vec3 uSunDir;
uniform vec3 uHorizon;
uniform vec4 uHills;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vDir);
    vec3 sky = vSky + uSun.rgb * (uSun.a * smoothstep(0.9985, 0.9992, dot(dir, uSunDir)) * smoothstep(0.0, 0.05, dir.y));
    // Hazed toward their feet; their edges a little soft, a few pixels of a portrait view.
    vec2 haze = clamp(dir.y / vRidge, 0.0, 1.0) * vec2(0.4, 0.75);
    vec2 hill = clamp((vRidge - dir.y) / 0.003 + 0.5, 0.0, 1.0) * uHills.a;
    sky = mix(sky, mix(uHorizon, uHills.rgb, haze.x), hill.x);
    sky = mix(sky, mix(uHorizon, uHills.rgb, haze.y), hill.y);
    fragColor = vec4(sky, 1.0);
}
)";

const char* const kSmoothingVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Fast approximate anti-aliasing, cut down for software rasterisers (which
// run both sides of a branch, so every fetch counts): the brightness of the
// pixel and its four diagonal neighbours, read unfiltered, gives the edge's
// direction; where they differ enough, the picture is averaged over two
// filtered taps along that edge, and elsewhere left as it was.
const char* const kSmoothingFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    ivec2 size = textureSize(uScene, 0);
    ivec2 top = size - 1;
    ivec2 p = min(ivec2(vUv * vec2(size)), top);
    vec3 centre = texelFetch(uScene, p, 0).rgb;
    float lNW = luma(texelFetch(uScene, clamp(p + ivec2(-1, 1), ivec2(0), top), 0).rgb);
    float lNE = luma(texelFetch(uScene, clamp(p + ivec2(1, 1), ivec2(0), top), 0).rgb);
    float lSW = luma(texelFetch(uScene, clamp(p + ivec2(-1, -1), ivec2(0), top), 0).rgb);
    float lSE = luma(texelFetch(uScene, clamp(p + ivec2(1, -1), ivec2(0), top), 0).rgb);
    float lM = luma(centre);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    vec2 dir = vec2((lNW + lNE) - (lSW + lSE), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * uTexel;
    vec2 uv = (vec2(p) + 0.5) * uTexel;
    vec3 along = 0.5 * (texture(uScene, uv - dir * (1.0 / 6.0)).rgb + texture(uScene, uv + dir * (1.0 / 6.0)).rgb);
    bool edge = lMax - lMin >= max(0.05, lMax * 0.125);
    fragColor = vec4(edge ? along : centre, 1.0);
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
