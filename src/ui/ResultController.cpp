/*
 * Fills, hides and reveals the lines of the result window. Text and visibility are separate:
 * setValue() writes the labels without showing them, and the show methods then turn on one line
 * apiece. init() hides the lines again and forgets the tap, but leaves the old texts in place.
 */
#include "ui/ResultController.h"

namespace {

void setLabelText(const engine::Ref<engine::TextLabel>& label, const std::string& text) {
    if (label) label->text = text;
}

// Every line of the window is its label's object.
void setLineActive(const engine::Ref<engine::TextLabel>& label, bool active) {
    if (label) label.object().setActive(active);
}

}  // namespace

void ResultController::init() {
    setLineActive(stage, false);
    setLineActive(time, false);
    setLineActive(coins, false);
    setLineActive(score, false);
    setLineActive(newRecord, false);
    _isTapWindow = false;
}

// newRecord gets no text here; its label keeps what it already holds.
void ResultController::setValue(const std::string& st, const std::string& tm, const std::string& co,
                                const std::string& sc) {
    setLabelText(stage, st);
    setLabelText(time, tm);
    setLabelText(coins, co);
    setLabelText(score, sc);
}

void ResultController::setValueScore(const std::string& sc) { setLabelText(score, sc); }

void ResultController::showStage() { setLineActive(stage, true); }
void ResultController::showTime() { setLineActive(time, true); }
void ResultController::showCoins() { setLineActive(coins, true); }
void ResultController::showScore() { setLineActive(score, true); }
void ResultController::showNewRecord() { setLineActive(newRecord, true); }

void ResultController::tapWindow() { _isTapWindow = true; }

bool ResultController::isTapWindow() const { return _isTapWindow; }

// A button bound to the operation "tapWindow" ends up in tapWindow() through this table.
bool ResultController::receive(std::string_view name, engine::SceneObject) {
    return dispatch(this, name, {{"tapWindow", &ResultController::tapWindow}});
}
