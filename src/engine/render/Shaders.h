// The renderer's GLSL programs. The sources are written once for desktop GL
// 3.3 core and OpenGL ES 3.0: only the version line put in front differs.
#pragma once

#include "engine/render/GlHeaders.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::render {

enum class GlApi { Desktop, Es };

class ShaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A linked program; needs a current context for its whole life.
class ShaderProgram {
public:
    ShaderProgram() = default;
    // Throws ShaderError with the compiler's log.
    ShaderProgram(GlApi api, std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);
    ~ShaderProgram();
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    GLuint id() const { return program_; }
    void use() const { glUseProgram(program_); }
    // -1 for a uniform the program lacks (or that the compiler dropped).
    GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }

private:
    GLuint program_ = 0;
};

namespace shaders {
// Lit, fogged, patterned meshes; with FIN defined in the fragment shader,
// the fins that smooth their edges (MeshFins.h).
extern const char* const kMeshVertex;
extern const char* const kFinVertex;
extern const char* const kRingVertex;
extern const char* const kMeshFragment;
// The soft round shadow, drawn on a plane with the mesh vertex shader.
extern const char* const kShadowFragment;
// A full-screen sky gradient by the view's elevation.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// A smaller 3D view scaled up to the output, filtered.
extern const char* const kFullScreenVertex;
extern const char* const kCopyFragment;
}  // namespace shaders

}  // namespace engine::render
