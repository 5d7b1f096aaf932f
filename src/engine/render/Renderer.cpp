/*
 * Draws a frame by preparing a plan from the scene, handing it over and then making the GL calls
 * from it. Two plans take turns: prepare fills plans_[next_], handOver flips next_, and draw reads
 * the other one, so the next frame can be prepared while this one is drawn. The 3D view goes
 * straight to the output, or through a smaller texture that is stretched over it, and the
 * interface comes last.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

Renderer::Renderer(GlApi api)
    : scene_(api),
      interface_(api),
      copyProgram_(api, "scene copy", shaders::kFullScreenVertex, shaders::kCopyFragment) {
    // A uniform is set on the program in use, so use comes first. Unit 0 is the one draw binds the
    // scene texture to.
    copyProgram_.use();
    glUniform1i(copyProgram_.uniform("uScene"), 0);
    // The copy reads no vertex buffers, but a core profile still refuses to draw without a vertex
    // array bound.
    glGenVertexArrays(1, &emptyVao_);
}

// Deletes GL objects, so the context must still be current here.
Renderer::~Renderer() {
    releaseSceneTexture();
    glDeleteVertexArrays(1, &emptyVao_);
}

void Renderer::setSceneScale(float scale) {
    // 0.1 becomes 0.25 and 3 becomes 1; NaN and infinity give full size.
    sceneScale_ = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
}

void Renderer::setQuality(const QualityLevel& level) {
    setSceneScale(level.sceneScale);
    scene_.setEdgeFins(level.smoothing);
    scene_.setShadows(level.shadows);
}

void Renderer::setProfiler(FrameProfiler* profiler, SceneRenderer::KindOf kindOf) {
    profiler_ = profiler;
    scene_.setProfiler(profiler, std::move(kindOf));
}

void Renderer::releaseSceneTexture() {
    // GL ignores the name 0, so this may run before a texture was ever made.
    glDeleteFramebuffers(1, &texture_.framebuffer);
    glDeleteTextures(1, &texture_.colour);
    glDeleteRenderbuffers(1, &texture_.depth);
    texture_ = {};
}

void Renderer::fitSceneTexture(int width, int height) {
    // Remade only when the size changes, so a steady scale costs no allocation per frame.
    if (texture_.framebuffer && texture_.width == width && texture_.height == height) return;
    releaseSceneTexture();
    texture_.width = width;
    texture_.height = height;
    glGenTextures(1, &texture_.colour);
    glBindTexture(GL_TEXTURE_2D, texture_.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &texture_.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, texture_.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &texture_.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, texture_.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_.colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, texture_.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Hard edges rather than no picture.
        releaseSceneTexture();
        // Read by prepare, which from then on plans the 3D view at full size without the texture.
        textureFailed_ = true;
    }
}

void Renderer::drawFrame(Scene& scene, int width, int height) {
    prepare(scene, width, height);
    handOver();
    draw(width, height);
}

void Renderer::prepare(Scene& scene, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (profiler_) profiler_->beginFrame();
    Plan& plan = plans_[next_];
    // The interface first: under an opaque layer the 3D view is not even
    // gathered (its shadow queries only read the physics world, so skipping
    // them leaves the game as it is).
    interface_.prepare(scene, width, height);
    plan.covered = interface_.coversScreen();
    plan.cover = interface_.coverColour();
    // Returning here leaves viaTexture from an earlier frame in the plan; draw tests covered first
    // and does not look at it.
    if (plan.covered) {
        scene_.skipFrame();
        return;
    }
    // Settled now and kept in the plan, so that a scale set while the frame is being drawn cannot
    // change it.
    plan.viaTexture = sceneScale_ < 1.0f && !textureFailed_;
    if (plan.viaTexture) {
        // 1366 x 768 at 0.7 becomes 956 x 538. The lower limit of 1 matters for tiny outputs,
        // where rounding could give 0.
        scene_.prepare(scene, std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * sceneScale_))),
                       std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * sceneScale_))));
    } else {
        scene_.prepare(scene, width, height);
    }
    // Whether there is a camera is asked once the scene is prepared; without one there is no view
    // worth a texture.
    plan.viaTexture = plan.viaTexture && scene_.hasCamera();
}

void Renderer::handOver() {
    // After preparing slot 0 next_ becomes 1, and draw finds the plan at 1 ^ 1 = 0. The two
    // renderers must switch in the same step, or the view and the interface would come from
    // different frames.
    next_ ^= 1;
    scene_.handOver();
    interface_.handOver();
}

void Renderer::draw(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const Plan& plan = plans_[next_ ^ 1];
    // Noted before the texture's framebuffer is bound, so that the copy can return to the
    // caller's.
    GLint output = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &output);
    if (plan.covered) {
        // An opaque layer over the whole screen: nothing under it shows.
        if (profiler_) profiler_->section("full-screen layers");
        const ColorRGBA& c = plan.cover;
        glViewport(0, 0, width, height);
        // glClear obeys the colour mask, so a channel left masked would keep its old content.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        // Sized by what the scene was prepared for, not by the output.
        if (plan.viaTexture) fitSceneTexture(scene_.width(), scene_.height());
        if (plan.viaTexture && texture_.framebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, texture_.framebuffer);
            scene_.draw(texture_.width, texture_.height);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(output));
            if (profiler_) profiler_->section("scene copy");
            glViewport(0, 0, width, height);
            // The copy must replace each pixel whatever state the 3D view left: depth testing,
            // blending or culling could drop or mix parts of it.
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture_.colour);
            glBindVertexArray(emptyVao_);
            copyProgram_.use();
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindVertexArray(0);
            if (profiler_) profiler_->countDraw();
        } else {
            scene_.draw(width, height);
        }
    }
    // Also drawn over the plain colour of a covered frame, as other layers may lie on top of the
    // opaque one.
    interface_.draw(width, height, profiler_);
    // Closes the frame that prepare began.
    if (profiler_) profiler_->endFrame();
}

}  // namespace engine::render
