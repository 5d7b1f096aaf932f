// core reaching up into the scene.
#pragma once
#include "engine/scene/Scene.h"
