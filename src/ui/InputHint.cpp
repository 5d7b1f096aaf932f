/*
 * Keeps a label's text in step with the input devices at hand. Each hook calls show, which saves
 * the label's own text once and then lets pick choose among the three texts.
 */
#include "ui/InputHint.h"

#include "engine/ui/Widgets.h"

#include <nlohmann/json.hpp>

// Returns a reference to one of its arguments, so those strings must outlive the result.
const std::string& InputHint::pick(engine::device::InputKinds kinds, const std::string& keys, const std::string& touch,
                                   const std::string& both) {
    if (!kinds.touch || touch.empty()) return keys;
    if (!kinds.keys) return touch;
    return both.empty() ? keys : both;
}

void InputHint::initialize() { show(); }

void InputHint::onEnabled() { show(); }

void InputHint::tick() { show(); }

void InputHint::show() {
    auto* label = object().behaviour<engine::TextLabel>();
    if (!label) return;
    // The data's text is the keyboard's; it is read before the first change.
    if (!read_) {
        // Read once only: later the label may hold the touch text, which would be mistaken for the
        // keyboard's.
        keys_ = label->text;
        read_ = true;
    }
    const std::string& wanted = pick(engine::device::inputKinds(), keys_, touch, both);
    if (label->text != wanted) label->text = wanted;
}

void InputHint::contributeState(nlohmann::json& state) const {
    if (const auto* label = object().behaviour<engine::TextLabel>()) state["hints"][object().name()] = label->text;
}
