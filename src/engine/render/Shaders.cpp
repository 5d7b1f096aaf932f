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
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vPatternColor;
out float vOcclusion;
flat out vec4 vSurface;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vUv = aUv * iUvTransform.xy + iUvTransform.zw;
    vColor = iColor;
    vPatternColor = iPatternColor;
    vOcclusion = aOcclusion;
    vSurface = iSurface;
    gl_Position = uViewProj * world;
}
)";

// Hemisphere ambient, a key light with a Blinn-Phong highlight, a rim light
// and fog, in one pass with one texture fetch (the pattern layer; layer 0 is
// plain). Where the key light does not reach, the colour's own chroma is
// pushed up a little, so that a shaded side stays in its hue instead of
// going grey-brown.
const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vPatternColor;
in float vOcclusion;
flat in vec4 vSurface;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uRim;
uniform float uOcclusion;
uniform vec3 uCameraPos;
uniform vec3 uFog;  // on (0/1), start, end
uniform vec3 uFogColor;
uniform highp sampler2DArray uDetail;
out vec4 fragColor;

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec2 detail = texture(uDetail, vec3(vUv, vSurface.w)).rg;
    vec3 albedo = mix(vColor.rgb, vPatternColor.rgb, detail.r * vPatternColor.a) * detail.g;
    vec3 toEye = uCameraPos - vWorld;
    float eyeDistance = length(toEye);
    vec3 v = toEye / max(eyeDistance, 1e-4);
    // Wrapped a little round the side turned away, so that shade comes on softly.
    float facing = dot(n, -uLightDir);
    float diffuse = max(facing + 0.25, 0.0) * 0.8;
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5) * mix(1.0, vOcclusion, uOcclusion);
    vec3 chroma = albedo / max(max(albedo.r, albedo.g), max(albedo.b, 1e-3));
    vec3 shade = mix(vec3(1.0), chroma, 0.35 * (1.0 - diffuse));
    float highlight = vSurface.x * pow(max(dot(n, normalize(v - uLightDir)), 0.0), vSurface.y) * step(0.0, facing);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    vec3 lit = albedo * (ambient * shade + uLightColor * diffuse + uRim * rim + vSurface.z) + uLightColor * highlight;
    float fog = uFog.x * clamp((eyeDistance - uFog.y) / max(uFog.z - uFog.y, 1e-3), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor, fog), vColor.a);
}
)";

// The shadow's strength comes as its colour's alpha.
const char* const kShadowFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vPatternColor;
in float vOcclusion;
flat in vec4 vSurface;
uniform vec3 uCameraPos;
uniform vec3 uFog;
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    float fog = uFog.x * clamp((distance(vWorld, uCameraPos) - uFog.y) / max(uFog.z - uFog.y, 1e-3), 0.0, 1.0);
    fragColor = vec4(0.0, 0.0, 0.0, vColor.a * (1.0 - smoothstep(0.15, 1.0, r)) * (1.0 - fog));
}
)";

// At the far plane (z = w), so that depth testing leaves only the pixels no
// object covers. The view ray's ends are found per corner: they are linear
// across the screen, so only the direction is left for each pixel.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec4 vNear;
out vec4 vFar;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNear = uInvViewProj * vec4(p, -1.0, 1.0);
    vFar = uInvViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// A gradient that reaches the fog's colour at the horizon, so that fogged
// ground meets the sky without a seam; a sun; two layers of clouds, a plane
// of noise seen from below (two fetches of the pattern texture's noise
// layer); two ranges of hills, sums of sines around the horizon, hazed
// toward their feet. Each is weighed by its strength, 0 leaving it out.
const char* const kSkyFragment = R"(
in vec4 vNear;
in vec4 vFar;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform vec3 uHorizon;
uniform vec4 uSun;
uniform vec3 uSunDir;
uniform vec4 uClouds;
uniform vec4 uHills;
uniform float uNoiseLayer;
uniform highp sampler2DArray uDetail;
out vec4 fragColor;
float ridge(float along, float base, float seed) {
    return base * (1.0 + 0.55 * sin(along * 3.0 + seed) + 0.3 * sin(along * 7.0 + seed * 2.3) +
                   0.15 * sin(along * 17.0 + seed * 4.1));
}
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
    float up = dir.y;
    vec3 sky = mix(uBottom.rgb, uTop.rgb, smoothstep(0.0, 0.6, up));
    sky = mix(uHorizon, sky, smoothstep(0.0, 0.15, up));

    float toSun = max(dot(dir, uSunDir), 0.0);
    float sun = smoothstep(0.9985, 0.9992, toSun) + 0.35 * pow(toSun, 48.0) + 0.12 * pow(toSun, 6.0);
    sky += uSun.rgb * (uSun.a * sun);

    vec2 plane = dir.xz / max(up, 0.06);
    float high = texture(uDetail, vec3(plane * 0.11 + vec2(0.3, 0.1), uNoiseLayer)).r;
    float low = texture(uDetail, vec3(plane * 0.05, uNoiseLayer)).r;
    float cover = smoothstep(0.48, 0.7, 0.45 * high + 0.55 * low) * smoothstep(0.03, 0.25, up) * uClouds.a;
    vec3 cloud = uClouds.rgb * mix(0.82, 1.0, high) + uSun.rgb * (uSun.a * 0.25 * pow(toSun, 8.0));
    sky = mix(sky, cloud, cover);

    float along = atan(dir.x, dir.z);
    float edge = max(fwidth(up), 1e-4);
    float far = ridge(along, 0.05, 1.3);
    float near = ridge(along, 0.03, 4.7);
    vec3 farColour = mix(uHorizon, uHills.rgb, 0.4 * clamp(up / far, 0.0, 1.0));
    vec3 nearColour = mix(uHorizon, uHills.rgb, 0.75 * clamp(up / near, 0.0, 1.0));
    sky = mix(sky, farColour, uHills.a * clamp((far - up) / edge + 0.5, 0.0, 1.0));
    sky = mix(sky, nearColour, uHills.a * clamp((near - up) / edge + 0.5, 0.0, 1.0));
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

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec4 aShape;
uniform vec2 uCanvasToNdc;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
flat out vec4 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vShape = aShape;
    gl_Position = vec4(aPosition * uCanvasToNdc, 0.0, 1.0);
}
)";

// vShape.x picks the kind: 0 a box with rounded corners (half size in yz,
// corner radius in w; vUv is the point in the box's own pixels), 1 an icon
// (shade and coverage from the icon atlas), 2 a glyph (a distance field,
// outline edge in y when above 0), 3 a flat colour.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
flat in vec4 vShape;
uniform sampler2D uGlyphs;
uniform sampler2D uIcons;
out vec4 fragColor;
void main() {
    int kind = int(vShape.x + 0.5);
    if (kind == 3) {
        fragColor = vColor;
    } else if (kind == 0) {
        vec2 q = abs(vUv) - vShape.yz + vec2(vShape.w);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.w;
        float aa = max(fwidth(d), 1e-4);
        fragColor = vec4(vColor.rgb, vColor.a * clamp(0.5 - d / aa, 0.0, 1.0));
    } else if (kind == 1) {
        vec2 t = texture(uIcons, vUv).rg;
        fragColor = vec4(vColor.rgb * t.r, vColor.a * t.g);
    } else {
        float d = texture(uGlyphs, vUv).r;
        float w = max(fwidth(d) * 0.75, 1e-3);
        float fill = smoothstep(0.5 - w, 0.5 + w, d);
        if (vShape.y > 0.0) {
            float edge = 0.5 - vShape.y;
            float ring = smoothstep(edge - w, edge + w, d);
            fragColor = vec4(mix(vOutline.rgb, vColor.rgb, fill), mix(vOutline.a * ring, vColor.a, fill));
        } else {
            fragColor = vec4(vColor.rgb, vColor.a * fill);
        }
    }
}
)";

}  // namespace shaders

}  // namespace engine::render
