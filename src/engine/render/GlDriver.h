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

// Mesa's software rasteriser starts a thread for every core. Each shades its
// share of the picture's 64-pixel tiles while the drawing thread works out
// the next picture; past about a dozen tiles each, more threads add no
// pictures, only CPU time (waking, and cores sharing caches and memory).
// Asks it for one thread per kPixelsPerRasteriserThread of a
// `picturePixels` picture, at least two and at most the cores. A count the
// player set (LP_NUM_THREADS) stands; every other driver ignores the
// variable. Call before any other thread starts (it sets the environment)
// and before the first context.
inline constexpr long kPixelsPerRasteriserThread = 52'000;
void sizeSoftwareRasteriser(long picturePixels);
// The count sizeSoftwareRasteriser asks for, on `cores` cores.
int softwareRasteriserThreads(long picturePixels, unsigned cores);

}  // namespace engine::render
