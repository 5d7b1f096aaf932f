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
// Per instance: the object's matrices, colours and texture placement.
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iPatternColor;
layout(location = 12) in vec4 iUvTransform;  // scale xy, offset zw
layout(location = 13) in float iPattern;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vPatternColor;
flat out int vPattern;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vUv = aUv * iUvTransform.xy + iUvTransform.zw;
    vColor = iColor;
    vPatternColor = iPatternColor;
    vPattern = int(iPattern + 0.5);
    gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vPatternColor;
flat in int vPattern;  // 0 none, 1 stripes, 2 checker, 3 gradient
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFog;  // on (0/1), start, end
uniform vec3 uFogColor;
out vec4 fragColor;

// Antiderivative of a square wave that is 1 on the second half of each period.
float squareIntegral(float x) { return floor(x) * 0.5 + max(fract(x) - 0.5, 0.0); }

// The square wave averaged over one pixel's footprint, so that distant
// stripes fade to grey instead of shimmering.
float square(float x) {
    float w = max(fwidth(x), 1e-4);
    return (squareIntegral(x + 0.5 * w) - squareIntegral(x - 0.5 * w)) / w;
}

float pattern(vec2 uv) {
    if (vPattern == 1) return square(uv.x);
    if (vPattern == 2) {
        float a = square(uv.x);
        float b = square(uv.y);
        return a + b - 2.0 * a * b;
    }
    if (vPattern == 3) return 1.0 - abs(fract(uv.y * 0.5) * 2.0 - 1.0);
    return 0.0;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 albedo = mix(vColor.rgb, vPatternColor.rgb, pattern(vUv) * vPatternColor.a);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 lit = albedo * (uAmbient + uLightColor * diffuse);
    float fog = uFog.x * clamp((distance(vWorld, uCameraPos) - uFog.y) / max(uFog.z - uFog.y, 1e-3), 0.0, 1.0);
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
flat in int vPattern;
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

const char* const kSkyFragment = R"(
in vec4 vNear;
in vec4 vFar;
uniform vec4 uTop;
uniform vec4 uBottom;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
    fragColor = vec4(mix(uBottom.rgb, uTop.rgb, smoothstep(-0.05, 0.6, dir.y)), 1.0);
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
