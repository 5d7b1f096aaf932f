/*
 * Turns label markup into coloured runs, and carries clicks to buttons and switches. Both views of
 * a label go through parseColorMarkup, so they agree on what counts as a tag. clickControl
 * searches the scene tree for a named control and calls its click method, which invokes the
 * bindings with the control's own object. A switch reaches its bindings through setValue, the same
 * path that code uses to set it.
 */
#include "engine/ui/Widgets.h"

#include "engine/core/InputRecorder.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "[rrggbb]" at the start of `text`: the colour it names, with `alpha`.
bool readColorTag(std::string_view text, float alpha, ColorRGBA& out) {
    // The length is tested first, so the fixed positions up to 7 are in range. On failure `out` is
    // left untouched.
    if (text.size() < 8 || text[0] != '[' || text[7] != ']') return false;
    float channels[3];
    for (int c = 0; c < 3; ++c) {
        const int high = hexDigit(text[1 + 2 * c]);
        const int low = hexDigit(text[2 + 2 * c]);
        if (high < 0 || low < 0) return false;
        // Two hex digits give 0 to 255, scaled to 0 to 1: "80" is 8 * 16 + 0 = 128, about 0.502.
        channels[c] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], alpha};
    return true;
}

void appendText(std::vector<TextLabel::Run>& runs, std::string_view text, const ColorRGBA& color) {
    if (text.empty()) return;
    // Comparing with the last run joins text that a tag split without changing the colour: "a[-]b"
    // at the base gives one run "ab".
    if (!runs.empty() && runs.back().color == color) runs.back().text.append(text);
    else runs.push_back({std::string(text), color});
}

}  // namespace

std::vector<TextLabel::Run> parseColorMarkup(std::string_view text, ColorRGBA base) {
    std::vector<TextLabel::Run> runs;
    // The base sits at the bottom and is never popped, so back() is valid throughout.
    std::vector<ColorRGBA> stack{base};
    std::size_t plainStart = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '[') {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        ColorRGBA color;
        std::size_t tagLength = 0;
        if (rest.starts_with("[-]")) {
            tagLength = 3;
        } else if (readColorTag(rest, base.a, color)) {
            tagLength = 8;
        } else {
            // plainStart stays put, so the bracket remains part of the pending text.
            ++i;  // an ordinary bracket
            continue;
        }
        // Text before the tag is written out before the stack changes, so it keeps the colour it
        // stood in. In "a[ff0000]b[-]c" the first tag writes "a" in the base colour, the second
        // writes "b" in red, and the call after the loop writes "c" in the base colour again.
        appendText(runs, text.substr(plainStart, i - plainStart), stack.back());
        if (tagLength == 3) {
            if (stack.size() > 1) stack.pop_back();
        } else {
            stack.push_back(color);
        }
        i += tagLength;
        plainStart = i;
    }
    appendText(runs, text.substr(plainStart), stack.back());
    return runs;
}

std::vector<TextLabel::Run> TextLabel::runs() const { return parseColorMarkup(text, color); }

std::string TextLabel::plainText() const {
    std::string plain;
    for (const Run& run : runs()) plain += run.text;
    return plain;
}

void Button::click() {
    // By index: an operation may add bindings to this very button.
    for (std::size_t i = 0; i < onClick.size(); ++i) onClick[i].invoke(object());
}

bool Button::receive(std::string_view name, SceneObject) { return dispatch(this, name, {{"click", &Button::click}}); }

void ToggleButton::setValue(bool newValue) {
    if (newValue == value) return;
    // Stored before the bindings run, so a binding that reads the switch sees the new value, and
    // one that sets the same value again stops at the check above instead of looping.
    value = newValue;
    for (std::size_t i = 0; i < onChange.size(); ++i) onChange[i].invoke(object());
}

void ToggleButton::click() { setValue(!value); }

namespace {

// Searches depth first, an object before its children. An inactive object rules out its whole
// subtree, and an object that has the name but no control does not end the search.
bool clickFirstControl(SceneObject object, std::string_view name) {
    if (!object.activeInHierarchy()) return false;
    if (object.name() == name) {
        for (Behaviour* b : object.behaviours()) {
            if (auto* button = dynamic_cast<Button*>(b)) {
                button->click();
                return true;
            }
            if (auto* toggle = dynamic_cast<ToggleButton*>(b)) {
                toggle->click();
                return true;
            }
        }
    }
    for (std::size_t i = 0; i < object.childCount(); ++i)
        if (clickFirstControl(object.childAt(i), name)) return true;
    return false;
}

}  // namespace

bool clickControl(Scene& scene, std::string_view name) {
    bool answered = false;
    // Walks the whole hierarchy rather than taking the first object found by
    // name: a label may share its name with the control it sits beside.
    for (SceneObject root : scene.rootObjects()) {
        if (clickFirstControl(root, name)) {
            answered = true;
            break;
        }
    }
    // Recorded by its name, whether a control answered or not: played back,
    // a script's click that found nothing says so again.
    if (InputRecorder* recorder = activeInputRecorder()) recorder->click(name, answered);
    return answered;
}

}  // namespace engine
