// The GL driver behind a window or an off-screen display, as a process sees it.
#pragma once

namespace engine::render {

// Mesa unloads its driver when the last display that used it closes (a
// window's at glfwTerminate, the off-screen one with its last context). Call
// once a context exists to keep every loaded driver in the process instead:
// its one-time tables (and those of the shader compiler it draws with) stay
// reachable, so the leak check at exit reports only what the game lost, and
// a display opened again later finds the driver ready. Does nothing where
// there is no such driver to keep.
void keepGlDriversLoaded();

}  // namespace engine::render
