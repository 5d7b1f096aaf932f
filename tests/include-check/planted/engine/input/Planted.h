// input and render stand side by side.
#pragma once
#include "engine/render/Renderer.h"
