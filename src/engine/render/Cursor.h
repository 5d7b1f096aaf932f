// The pointer image: a behaviour sets it once; the window shows it.
#pragma once

#include "engine/core/Math.h"

#include <string>

namespace engine::cursor {

// `image` names a built-in pointer image; `hotSpot` is in image pixels from its top left.
void setImage(const std::string& image, Vec2 hotSpot);
const std::string& image();
Vec2 hotSpot();
void setVisible(bool visible);
bool visible();
void reset();

}  // namespace engine::cursor
