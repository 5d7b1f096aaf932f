// GLFW for one run, released however the run ends (a return, a failure, an
// exception): the library from a successful glfwInit on, and the window
// with its GL context. Declared library first, window second, the window
// goes first; destroying it also lets go of its context.
#pragma once

// GLFW brings the system's GL header unless the loader's came first.
#include "engine/render/GlHeaders.h"

#include <GLFW/glfw3.h>

namespace engine::app {

class GlfwLibrary {
public:
    GlfwLibrary() = default;
    ~GlfwLibrary() { glfwTerminate(); }
    GlfwLibrary(const GlfwLibrary&) = delete;
    GlfwLibrary& operator=(const GlfwLibrary&) = delete;
};

class GlfwWindow {
public:
    GlfwWindow() = default;
    ~GlfwWindow() {
        if (handle) glfwDestroyWindow(handle);
    }
    GlfwWindow(const GlfwWindow&) = delete;
    GlfwWindow& operator=(const GlfwWindow&) = delete;

    GLFWwindow* handle = nullptr;
};

}  // namespace engine::app
