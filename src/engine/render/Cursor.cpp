/*
 * Keeps one pointer image, hot spot and visibility for the whole process, in a State built on
 * first use; reset returns to the defaults by assigning a fresh one.
 */
#include "engine/render/Cursor.h"

namespace engine::cursor {

namespace {
struct State {
    std::string image;
    Vec2 hotSpot{0.0f};
    bool visible = true;
};
State& state() {
    static State instance;
    return instance;
}
}  // namespace

void setImage(const std::string& image, Vec2 hotSpot) {
    state().image = image;
    state().hotSpot = hotSpot;
}
const std::string& image() { return state().image; }
Vec2 hotSpot() { return state().hotSpot; }
void setVisible(bool visible) { state().visible = visible; }
bool visible() { return state().visible; }
void reset() { state() = State{}; }

}  // namespace engine::cursor
