/*
 * Runs the game binary through the shell and turns the trace it leaves into a HeadlessRun that
 * tests can search frame by frame. runHeadless writes the script, builds a quoted command line,
 * waits for the process, then parses the trace and collects stderr. Its files, like the folders
 * from freshSaveDir, get numbered names under one scratch folder shared by the whole process. The
 * search methods only read the parsed frames, and a frame index past the end yields null instead
 * of an error.
 */
#include "HeadlessRun.h"

#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>  // mkdtemp
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// One scratch folder per test process, made by mkdtemp so that it is new even
// when the process id of an earlier run comes round again (a reused folder
// would hand a "first launch" the save file of some older test), and removed
// when the process ends.
struct ScratchRoot {
    fs::path path;
    ScratchRoot() {
        // mkdtemp fills in the X's in place, so it needs a writable string, and pattern holds the
        // real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "swiperun-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror(("swiperun tests: cannot make " + pattern).c_str());
            std::abort();
        }
        path = pattern;
    }
    ~ScratchRoot() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& scratchRoot() {
    static const ScratchRoot root;
    return root.path;
}

fs::path uniquePath(const std::string& stem) {
    static std::atomic<int> counter{0};
    return scratchRoot() / (std::to_string(counter++) + "-" + stem);
}

}  // namespace

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so each one closes the word, adds \'
    // and opens it again: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

namespace {

// The result refers into run.frames, so it must not outlive the run; the static null gives the
// missing cases something to refer to. A frame of -1 from a failed search converts to a huge index
// and also ends up as null.
const nlohmann::json& stateOf(const HeadlessRun& run, std::size_t frame, const char* key) {
    static const nlohmann::json none;
    if (frame >= run.frames.size()) return none;
    const auto& state = run.frames[frame]["state"];
    return state.contains(key) ? state[key] : none;
}

}  // namespace

const nlohmann::json& HeadlessRun::game(std::size_t frame) const { return stateOf(*this, frame, "game"); }

const nlohmann::json& HeadlessRun::ui(std::size_t frame) const { return stateOf(*this, frame, "ui"); }

long HeadlessRun::findEvent(const nlohmann::json& event, std::size_t from) const {
    for (std::size_t f = from; f < frames.size(); ++f)
        for (const auto& e : frames[f]["events"])
            if (e == event) return static_cast<long>(f);
    return -1;
}

long HeadlessRun::findState(const std::string& key, const nlohmann::json& value, std::size_t from) const {
    for (std::size_t f = from; f < frames.size(); ++f) {
        const auto& g = game(f);
        if (g.is_object() && g.contains(key) && g[key] == value) return static_cast<long>(f);
    }
    return -1;
}

std::string freshSaveDir() {
    const fs::path dir = uniquePath("save");
    fs::create_directories(dir);
    return dir.string();
}

HeadlessRun runHeadless(const std::string& scriptText, const std::vector<std::string>& args) {
    HeadlessRun run;
    const fs::path trace = uniquePath("trace.jsonl");
    const fs::path errors = uniquePath("stderr.txt");
    std::string command = shellQuoted(SWIPERUN_BINARY) + " --headless --trace " + shellQuoted(trace.string());
    fs::path script;
    if (!scriptText.empty()) {
        script = uniquePath("script.txt");
        // The temporary stream closes at the end of this statement, so the script is flushed to
        // disk before the game starts.
        std::ofstream(script) << scriptText;
        command += " --script " + shellQuoted(script.string());
    }
    // Appended in two steps: GCC 12 warns falsely (-Wrestrict) on " " + a string here.
    for (const std::string& a : args) {
        command += ' ';
        command += shellQuoted(a);
    }
    command += " 2>" + shellQuoted(errors.string());
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(trace);
    // A malformed line makes parse throw; the files then stay behind until the scratch folder is
    // removed.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) run.frames.push_back(nlohmann::json::parse(line));
    std::ifstream err(errors);
    std::stringstream text;
    text << err.rdbuf();
    run.errorOutput = text.str();
    std::error_code ignored;
    fs::remove(trace, ignored);
    fs::remove(errors, ignored);
    if (!script.empty()) fs::remove(script, ignored);
    return run;
}
