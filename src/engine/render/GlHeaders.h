// The OpenGL declarations the renderer is written against: desktop GL through
// libepoxy's loader, or OpenGL ES 3.0 (WebGL 2) in the browser build, where
// the functions are linked directly and no loader exists.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
