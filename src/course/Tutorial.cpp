#include "course/Tutorial.h"

#include "engine/scene/Scene.h"

void Tutorial::showScene(int no) {
    hideAll();
    // A page number the panel does not have shows nothing rather than reading past the list.
    if (no >= 0 && no < static_cast<int>(scene.size()) && scene[no]) scene[no].setActive(true);
}

void Tutorial::hideAll() {
    for (const engine::SceneObject& page : scene)
        if (page) page.setActive(false);
}
