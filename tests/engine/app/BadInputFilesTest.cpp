// Whatever stands where the program expects a data file — a FIFO, a device,
// a folder, something huge, something unreadable — the run ends at once with
// a message and code 2 (the save: carries on without harming it). Each case
// runs in a child process that is killed if it hangs, so a hang fails the
// case instead of stopping the tests.
#include "TestProduct.h"
#include "engine/app/App.h"
#include "engine/core/SettingsStore.h"
#include "engine/data/SceneLoader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

enum class Input { Fifo, Device, Folder, Oversize, Unreadable };
enum class Kind { Scene, Script, Prefab, Save };

const char* inputName(Input input) {
    switch (input) {
    case Input::Fifo: return "FIFO";
    case Input::Device: return "device";
    case Input::Folder: return "folder";
    case Input::Oversize: return "oversize file";
    case Input::Unreadable: return "unreadable file";
    }
    return "?";
}

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Scene: return "scene";
    case Kind::Script: return "script";
    case Kind::Prefab: return "prefab";
    case Kind::Save: return "save";
    }
    return "?";
}

// Puts `input` at `place`; `limit` is the size the reader refuses beyond.
void makeInput(const fs::path& place, Input input, std::uintmax_t limit) {
    fs::create_directories(place.parent_path());
    switch (input) {
    case Input::Fifo: ASSERT_EQ(::mkfifo(place.c_str(), 0644), 0); break;
    case Input::Device: fs::create_symlink("/dev/zero", place); break;
    case Input::Folder: fs::create_directories(place); break;
    case Input::Oversize:
        std::ofstream(place) << "{}";
        fs::resize_file(place, limit + 1);  // sparse: costs no disk
        break;
    case Input::Unreadable:
        std::ofstream(place) << "{}";
        fs::permissions(place, fs::perms::none);
        break;
    }
}

struct Outcome {
    bool hung = false;
    int exitCode = -1;  // -1: ended by a signal
};

// Runs `body` in a child process; its result is the exit code. A child still
// running after `patience` is killed and reported as hung. The limit only
// tells a hang from an answer: it is no measure of speed.
Outcome runInChild(const std::function<int()>& body, std::chrono::seconds patience = std::chrono::seconds(30)) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::_exit(body());
    }
    Outcome outcome;
    if (pid < 0) return outcome;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            outcome.hung = true;
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class BadInputFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/swiperun-bad-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        previousAssets = engine::data::assetRoot();
    }
    void TearDown() override {
        engine::data::setAssetRoot(previousAssets);
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(root, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    fs::path root;
    fs::path previousAssets;
};

constexpr std::uintmax_t kDataLimit = 16u << 20;
constexpr std::uintmax_t kSaveLimit = 8u << 20;

TEST_F(BadInputFilesTest, EachKindOfFileRefusesWhatIsNoRegularFileOfSensibleSize) {
    const Kind kinds[] = {Kind::Scene, Kind::Script, Kind::Prefab, Kind::Save};
    const Input inputs[] = {Input::Fifo, Input::Device, Input::Folder, Input::Oversize, Input::Unreadable};
    int caseNumber = 0;
    for (const Kind kind : kinds) {
        for (const Input input : inputs) {
            SCOPED_TRACE(std::string(kindName(kind)) + " as a " + inputName(input));
            // Permissions do not stop the superuser from reading.
            if (input == Input::Unreadable && ::geteuid() == 0) continue;
            const fs::path dir = root / std::to_string(caseNumber++);
            const fs::path assets = dir / "assets";
            const fs::path save = dir / "save";
            const fs::path scene = dir / "scene.json";
            fs::create_directories(assets / "prefabs");
            fs::create_directories(save);
            std::ofstream(scene) << R"({"objects": [{"prefab": "Piece"}]})";
            std::ofstream(assets / "prefabs" / "Piece.json") << R"({"name": "Piece"})";

            fs::path place;
            switch (kind) {
            case Kind::Scene: place = dir / "bad-scene.json"; break;
            case Kind::Script: place = dir / "bad-script.txt"; break;
            case Kind::Prefab:
                place = assets / "prefabs" / "Piece.json";
                fs::remove(place);
                break;
            case Kind::Save: place = save / "settings.json"; break;
            }
            makeInput(place, input, kind == Kind::Save ? kSaveLimit : kDataLimit);

            if (kind == Kind::Save) {
                // The store opens and takes a record; a FIFO or a device stays
                // as it was, anything else is moved aside as damaged.
                const Outcome outcome = runInChild([&] {
                    engine::SettingsStore store;
                    store.open(save);
                    store.setInt("Unlock", 1);
                    return store.commit() ? 0 : 3;
                });
                EXPECT_FALSE(outcome.hung);
                // Over a FIFO or a device nothing is written, and the commit says so.
                const bool special = input == Input::Fifo || input == Input::Device;
                EXPECT_EQ(outcome.exitCode, special ? 3 : 0);
                const fs::file_status status = fs::symlink_status(place);
                if (input == Input::Fifo) {
                    EXPECT_TRUE(fs::is_fifo(status)) << "the FIFO was replaced";
                }
                if (input == Input::Device) {
                    EXPECT_TRUE(fs::is_symlink(status)) << "the device link was replaced";
                }
                if (input == Input::Folder || input == Input::Oversize) {
                    bool movedAside = false;
                    for (const auto& entry : fs::directory_iterator(save))
                        movedAside = movedAside || entry.path().filename().string().starts_with("settings.damaged-");
                    EXPECT_TRUE(movedAside);
                    EXPECT_TRUE(fs::is_regular_file(status)) << "no new save beside the damaged one";
                }
                continue;
            }

            std::vector<std::string> args{"--headless",
                                          "--frames",
                                          "1",
                                          "--save-dir",
                                          save.string(),
                                          "--scene",
                                          (kind == Kind::Scene ? place : scene).string()};
            if (kind == Kind::Script) {
                args.push_back("--script");
                args.push_back(place.string());
            }
            const Outcome outcome = runInChild([&] {
                engine::data::setAssetRoot(assets);
                return engine::app::runProgram(args, testProduct(), scene.string(), kTestDrivers);
            });
            EXPECT_FALSE(outcome.hung) << "the run hung";
            EXPECT_EQ(outcome.exitCode, 2);
        }
    }
}

}  // namespace
