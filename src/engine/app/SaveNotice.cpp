#include "engine/app/SaveNotice.h"

#include "engine/ui/Widgets.h"

namespace engine::app {

void SaveNotice::update(Scene& scene, const SettingsStore& store, float realNow) {
    if (!shown_ && store.lastCommitFailed()) {
        shown_ = true;
        until_ = realNow + kSeconds;
        // A top-level object made last is drawn over the game's own interface;
        // near the foot of the canvas it leaves the score and buttons free.
        object_ = scene.createObject("SaveNotice");
        object_.setLocalPosition({0.0f, -530.0f, 0.0f});
        auto& box = object_.addBehaviour<SpriteWidget>();
        box.shape = SpriteShape::RoundRect;
        box.size = {560.0f, 60.0f};
        box.color = {0.0f, 0.0f, 0.0f, 0.75f};
        auto& label = object_.addBehaviour<TextLabel>();
        label.text = kText;
        label.fontSize = 28.0f;
        label.color = {1.0f, 0.85f, 0.3f, 1.0f};
    } else if (object_ && realNow >= until_) {
        scene.destroy(object_);
        object_ = {};
    }
}

}  // namespace engine::app
