// The records on disk survive the whole game dying at any moment and a disk
// that runs full: the real binary plays endless runs that rank and save again
// and again, is killed at random moments, and the save file must then hold
// either the set it started with or a set the game could have committed,
// never a mix and never a torn file.
#include "engine/core/SettingsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Records = std::map<std::string, int>;
using Row = std::array<int, 3>;

constexpr long kRunFrames = 4000;  // two short endless runs, each with a result
constexpr int kKills = 32;

const char* const kRows[5][3] = {{"Easy1", "Easy2", "Easy3"},
                                 {"Normal1", "Normal2", "Normal3"},
                                 {"Hard1", "Hard2", "Hard3"},
                                 {"Infinite1", "Infinite2", "Infinite3"},
                                 {"Infinite2_1", "Infinite2_2", "Infinite2_3"}};
constexpr int kEndlessRow = 3;

// Every mode open; the first endless row low enough that most runs rank.
Records startingRecords() {
    Records r{{"DataVersion", 1}, {"Unlock", 4}};
    const Row rows[5] = {{1200, 1000, 800}, {4000, 3000, 2000}, {6000, 5000, 4000}, {80, 40, 0}, {18000, 14000, 10000}};
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col) r[kRows[row][col]] = rows[row][col];
    return r;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeRecords(const fs::path& file, const Records& records) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << nlohmann::json(records).dump(2) << "\n";
}

bool anyStartingWith(const fs::path& dir, const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
}

Row rowOf(const Records& r, int row) { return {r.at(kRows[row][0]), r.at(kRows[row][1]), r.at(kRows[row][2])}; }

// Parses the file as the store's format: an object of 32-bit integers.
// Empty with a failure recorded when it is anything else.
Records parseRecords(const fs::path& file) {
    Records out;
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(readFile(file));
    } catch (const nlohmann::json::exception& e) {
        ADD_FAILURE() << file << " is not JSON: " << e.what();
        return out;
    }
    if (!doc.is_object()) {
        ADD_FAILURE() << file << " is not an object";
        return out;
    }
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_number_integer() || value.get<long long>() < INT_MIN || value.get<long long>() > INT_MAX) {
            ADD_FAILURE() << file << ": " << key << " is not a 32-bit integer: " << value.dump();
            return {};
        }
        out[key] = value.get<int>();
    }
    return out;
}

// True when `now` is `before` with zero or more scores ranked into the first
// endless row, as results do; the message says what does not fit.
testing::AssertionResult isOldOrCommitted(const Records& before, const Records& now) {
    std::vector<std::string> keys, expected;
    for (const auto& [k, v] : now) keys.push_back(k);
    for (const auto& [k, v] : before) expected.push_back(k);
    if (keys != expected) return testing::AssertionFailure() << "keys differ from the set the game writes";
    for (const auto& [key, value] : before) {
        const bool endless = std::find(std::begin(kRows[kEndlessRow]), std::end(kRows[kEndlessRow]), key) !=
                             std::end(kRows[kEndlessRow]);
        if (!endless && now.at(key) != value)
            return testing::AssertionFailure() << key << " went from " << value << " to " << now.at(key);
    }
    const Row was = rowOf(before, kEndlessRow), is = rowOf(now, kEndlessRow);
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && is[i] > is[i - 1]) return testing::AssertionFailure() << "the endless row is out of order";
        if (is[i] < was[i]) return testing::AssertionFailure() << "place " << i + 1 << " went down";
    }
    // A record above the new third place can only have moved down a place,
    // never vanished: (99, 40, 0) after (80, 40, 0) is half old, half new.
    std::vector<int> kept(is.begin(), is.end());
    for (int old : was) {
        if (old <= is[2]) continue;
        auto found = std::find(kept.begin(), kept.end(), old);
        if (found == kept.end())
            return testing::AssertionFailure() << "the record " << old << " vanished: (" << is[0] << ", " << is[1]
                                               << ", " << is[2] << ") after (" << was[0] << ", " << was[1] << ", "
                                               << was[2] << ")";
        kept.erase(found);
    }
    return testing::AssertionSuccess();
}

struct Child {
    pid_t pid = -1;
    int output = -1;  // the trace, when asked for
};

// Starts the game playing endless runs with many missed actions, so runs end
// and rank quickly. `fileSizeLimit` > 0 makes every write past that many bytes
// fail, as on a disk that fills up.
Child startGame(const fs::path& saveDir, unsigned seed, long frames, bool traceToPipe, long fileSizeLimit = 0) {
    std::vector<std::string> args{SWIPERUN_BINARY, "--headless", "--autoplay", "--mode", "infinite",
                                  "--mistakes", "0.5", "--seed", std::to_string(seed),
                                  "--frames", std::to_string(frames), "--save-dir", saveDir.string()};
    if (traceToPipe) {
        args.push_back("--trace");
        args.push_back("-");
    }
    int pipeFds[2] = {-1, -1};
    if (traceToPipe && ::pipe(pipeFds) != 0) return {};
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(traceToPipe ? pipeFds[1] : null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        if (fileSizeLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (traceToPipe) {
        ::close(pipeFds[1]);
        child.output = pipeFds[0];
    }
    return child;
}

// Reads the child's trace to its end and returns the warnings in it.
std::vector<std::string> readWarnings(int fd) {
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::vector<std::string> warnings;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"warn\"") == std::string::npos) continue;
        const nlohmann::json frame = nlohmann::json::parse(line);
        for (const auto& e : frame["events"])
            if (e.contains("warn")) warnings.push_back(e["warn"].get<std::string>());
    }
    return warnings;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

class RecordsCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/swiperun-records-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        dir = root / "save";
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
        engine::SettingsStore::instance().close();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path file() const { return dir / "settings.json"; }

    // Plays to the end and returns the warnings the game logged.
    std::vector<std::string> playThrough(long fileSizeLimit = 0) {
        const Child child = startGame(dir, 7, kRunFrames, true, fileSizeLimit);
        EXPECT_GT(child.pid, 0);
        if (child.pid <= 0) return {};
        std::vector<std::string> warnings = readWarnings(child.output);
        const int status = waitFor(child.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        return warnings;
    }

    // A full disk: the earlier file is untouched, nothing half-written is
    // left beside it, and the game said so and played on.
    void expectFullDiskKeepsTheFile(long fileSizeLimit) {
        const std::string before = readFile(file());
        const std::vector<std::string> warnings = playThrough(fileSizeLimit);
        EXPECT_EQ(readFile(file()), before);
        EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
        EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
            return w.rfind("settings: could not write", 0) == 0;
        })) << "no save was even tried";
    }

    fs::path root;
    fs::path dir;
    bool mounted = false;
};

TEST_F(RecordsCrashTest, AKilledGameLeavesTheOldOrACommittedSet) {
    const Records start = startingRecords();
    // How long a whole run takes here (sanitizers slow it many times), so the
    // kills spread over all of it: over title, run, result and the saves.
    writeRecords(file(), start);
    const auto begun = std::chrono::steady_clock::now();
    const Child whole = startGame(dir, 1, kRunFrames, false);
    ASSERT_GT(whole.pid, 0);
    const int wholeStatus = waitFor(whole.pid);
    ASSERT_TRUE(WIFEXITED(wholeStatus) && WEXITSTATUS(wholeStatus) == 0) << "status " << wholeStatus;
    const double wholeRun = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    ASSERT_TRUE(isOldOrCommitted(start, parseRecords(file())));
    ASSERT_NE(rowOf(parseRecords(file()), kEndlessRow), rowOf(start, kEndlessRow)) << "a whole run saved nothing";

    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> moment(0.05 * wholeRun, 0.95 * wholeRun);
    int killed = 0, changed = 0, midWrite = 0;
    // A busy machine shifts the moments against the measured run, so rounds go
    // on until enough kills also landed after a save (within a bound).
    for (int round = 0; (killed < kKills || changed < kKills / 4) && round < 8 * kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        writeRecords(file(), start);
        // Longer than the kills reach, so that each one lands inside the run.
        const Child child = startGame(dir, static_cast<unsigned>(round + 1), 3 * kRunFrames, false);
        ASSERT_GT(child.pid, 0);
        std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
        ::kill(child.pid, SIGKILL);
        const int status = waitFor(child.pid);
        const bool wasKilled = WIFSIGNALED(status);
        killed += wasKilled;

        if (fs::exists(dir / "settings.json.tmp")) ++midWrite;
        ASSERT_FALSE(anyStartingWith(dir, "settings.damaged-"));
        const Records now = parseRecords(file());
        ASSERT_TRUE(isOldOrCommitted(start, now));
        changed += wasKilled && now != start;

        // The game's own store takes it as it is, without moving it aside.
        engine::SettingsStore store;
        store.open(dir);
        EXPECT_FALSE(anyStartingWith(dir, "settings.damaged-"));
        EXPECT_EQ(Records(store.values().begin(), store.values().end()), now);
    }
    EXPECT_GE(killed, kKills);
    // Kills late in a run find its results saved; without those the check above proves little.
    EXPECT_GE(changed, kKills / 4) << "of " << killed << " kills";
    std::printf("%d kills, %d after a save, %d in the middle of one\n", killed, changed, midWrite);
}

// A disk that fills up: every save fails with no space left, and the
// records already there stay as they were.
TEST_F(RecordsCrashTest, AFullDiskNeverTruncatesTheRecords) {
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno) << "); the cut-short write covers it";
    mounted = true;
    writeRecords(file(), startingRecords());
    {
        // Fill every last block.
        std::ofstream filler(dir / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    {
        std::ofstream filler(dir / "filler-tail", std::ios::binary);
        while (filler.put('x') && filler.flush()) {
        }
    }
    expectFullDiskKeepsTheFile(0);
}

// The same without a mount: each file may grow only so far, so a save is cut
// off part way, as on a disk that fills during the write (root included).
TEST_F(RecordsCrashTest, AWriteCutShortNeverTruncatesTheRecords) {
    writeRecords(file(), startingRecords());
    expectFullDiskKeepsTheFile(64);
}

}  // namespace
