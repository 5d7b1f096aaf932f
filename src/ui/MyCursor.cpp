/*
 * Hands the configured image and hot spot to the engine's cursor at start.
 */
#include "ui/MyCursor.h"

#include "engine/render/Cursor.h"

void MyCursor::initialize() {
    engine::cursor::setImage(myCursor, hotSpot);
    engine::cursor::setVisible(true);
}
