/*
 * Declares the interface's enum names and widget fields, which is what lets scene files fill them
 * by name. It must run before scene data using these widgets is read, as the readers look up both
 * tables at that moment. Calling it again is harmless to the tables: enum lists are replaced and
 * field lists restarted.
 */
#include "engine/EngineTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace engine {

void registerUiTypes() {
    registerEnum<TextAlignment>({
        {"Left", TextAlignment::Left},
        {"Center", TextAlignment::Center},
        {"Right", TextAlignment::Right},
    });
    // These spellings are matched exactly, case included, and a mismatch fails with the names
    // listed in this order.
    registerEnum<SpriteShape>({
        {"Rect", SpriteShape::Rect},
        {"RoundRect", SpriteShape::RoundRect},
        {"Circle", SpriteShape::Circle},
        {"Heart", SpriteShape::Heart},
        {"Coin", SpriteShape::Coin},
        {"Lock", SpriteShape::Lock},
        {"Pause", SpriteShape::Pause},
        {"Play", SpriteShape::Play},
        {"ArrowLeft", SpriteShape::ArrowLeft},
        {"ArrowRight", SpriteShape::ArrowRight},
        {"ArrowUp", SpriteShape::ArrowUp},
        {"ArrowDown", SpriteShape::ArrowDown},
    });

    TypeRegistry& types = TypeRegistry::instance();
    // Limits are inclusive, so a fontSize of 1 passes and 0 fails.
    types.add<TextLabel>("TextLabel")
        .field("text", &TextLabel::text)
        .field("color", &TextLabel::color)
        .field("fontSize", &TextLabel::fontSize, range(1, 1000))
        .field("alignment", &TextLabel::alignment)
        .field("outline", &TextLabel::outline)
        .field("outlineColor", &TextLabel::outlineColor);
    // An alpha of 1.2 fails with "a number from 0 to 1" instead of being clamped.
    types.add<SpriteWidget>("SpriteWidget")
        .field("color", &SpriteWidget::color)
        .field("alpha", &SpriteWidget::alpha, ranges::kFraction)
        .field("size", &SpriteWidget::size, ranges::kPixels)
        .field("shape", &SpriteWidget::shape);
    // The range applies to width and height separately.
    types.add<Button>("Button")
        .field("hitSize", &Button::hitSize, ranges::kPixels)
        .field("focusable", &Button::focusable)
        .field("onClick", &Button::onClick);
    types.add<ToggleButton>("ToggleButton")
        .field("hitSize", &ToggleButton::hitSize, ranges::kPixels)
        .field("focusable", &ToggleButton::focusable)
        .field("value", &ToggleButton::value)
        .field("onChange", &ToggleButton::onChange);
}

}  // namespace engine
