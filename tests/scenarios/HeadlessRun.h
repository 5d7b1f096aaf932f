// Runs the real game binary headless on a script and reads back its trace,
// for tests that check whole sequences across frames.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct HeadlessRun {
    int exitCode = -1;
    std::vector<nlohmann::json> frames;  // one trace line each
    std::string errorOutput;             // what the program wrote on stderr

    // The "game" state of a frame, or null when the frame is not in the trace.
    const nlohmann::json& game(std::size_t frame) const;
    // The "ui" state of a frame, or null when the frame is not in the trace.
    const nlohmann::json& ui(std::size_t frame) const;
    // The first frame at or after `from` whose events hold one equal to `event`; -1 if none.
    long findEvent(const nlohmann::json& event, std::size_t from = 0) const;
    // The first frame at or after `from` whose game state has `key` equal to `value`; -1 if none.
    long findState(const std::string& key, const nlohmann::json& value, std::size_t from = 0) const;
};

// A fresh, empty save folder under the test process's scratch folder, which
// goes when the process ends.
std::string freshSaveDir();

// `text` as one word of a shell command line.
std::string shellQuoted(const std::string& text);

// Runs `swiperun --headless --trace FILE ARGS...` with the script text written
// to a temporary file (no --script when empty).
HeadlessRun runHeadless(const std::string& scriptText, const std::vector<std::string>& args);
