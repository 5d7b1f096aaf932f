// The interface widgets: behaviours on objects under the interface root,
// laid out on the 640 x 1136 portrait canvas (centre origin, y up) by their
// objects' local positions.
#pragma once

#include "engine/ui/Binding.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextAlignment { Left, Center, Right };

// Text with colour markup: "[rrggbb]" starts a colour, "[-]" returns to the
// previous one. Anything else in brackets is plain text.
class TextLabel : public BehaviourOf<TextLabel> {
public:
    std::string text;
    ColorRGBA color;
    float fontSize = 32.0f;
    TextAlignment alignment = TextAlignment::Center;
    bool outline = false;
    ColorRGBA outlineColor{0.0f, 0.0f, 0.0f, 1.0f};

    struct Run {
        std::string text;
        ColorRGBA color;
        bool operator==(const Run&) const = default;
    };
    // The text split into coloured runs, the label's colour as the base.
    std::vector<Run> runs() const;
    // The text without its markup.
    std::string plainText() const;
};

// Parses colour markup against a base colour. Colours nest: "[-]" goes back
// to the colour before the last one, and one too many stays at the base.
// Markup colours take the base's alpha. Adjacent text of one colour forms one
// run; empty runs are left out.
std::vector<TextLabel::Run> parseColorMarkup(std::string_view text, ColorRGBA base);

enum class SpriteShape {
    Rect,
    RoundRect,
    Circle,
    Heart,
    Coin,
    Lock,
    Pause,
    Play,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown
};

class SpriteWidget : public BehaviourOf<SpriteWidget> {
public:
    ColorRGBA color;
    float alpha = 1.0f;
    Vec2 size{100.0f, 100.0f};
    SpriteShape shape = SpriteShape::Rect;
};

// A tap area that calls its bindings when clicked. A focusable one can also
// take the keyboard focus (ui/KeyboardFocus.h).
class Button : public BehaviourOf<Button> {
public:
    Vec2 hitSize{160.0f, 80.0f};
    bool focusable = false;
    std::vector<Binding> onClick;

    void click();
    bool receive(std::string_view name, SceneObject argument) override;
};

// An on/off switch; a tap flips it, and every change of value (by a tap or
// by code) sends the change notification to each onChange binding, passing
// the switch's object where the binding asks for it. Setting the value it
// already has is no change and notifies nobody: the game resets its switches
// to off at the start of a run and relies on hearing about it only when a
// switch was on. Code-set values notify even while the switch is hidden.
class ToggleButton : public BehaviourOf<ToggleButton> {
public:
    Vec2 hitSize{120.0f, 120.0f};
    bool focusable = false;
    bool value = false;
    std::vector<Binding> onChange;

    bool getValue() const { return value; }
    void setValue(bool newValue);
    void click();
};

// The control that a headless "click NAME" or a pointer tap presses:
// returns false when no active Button or ToggleButton has that name.
bool clickControl(Scene& scene, std::string_view name);

}  // namespace engine
