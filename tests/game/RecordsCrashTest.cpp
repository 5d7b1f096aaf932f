// The records on disk survive the whole game dying at any moment, several
// games sharing one save folder, and a disk that runs full: the real binary
// plays endless runs that rank and save again and again, is killed at random
// moments, and the save file must then hold either the set it started with or
// a set the games could have committed together, never a mix, never a torn
// file and never without a record a game committed.
//
// SWIPERUN_SAVE_KILLS sets how many games the shared-folder test kills
// (default 60); `make soak` kills 1000.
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
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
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

// Every mode open; the first endless row (and with `bothEndless` the second)
// low enough that most runs rank.
Records startingRecords(bool bothEndless = false) {
    Records r{{"DataVersion", 1}, {"Unlock", 4}};
    const Row second = bothEndless ? Row{80, 40, 0} : Row{18000, 14000, 10000};
    const Row rows[5] = {{1200, 1000, 800}, {4000, 3000, 2000}, {6000, 5000, 4000}, {80, 40, 0}, second};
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
            return testing::AssertionFailure()
                   << "the record " << old << " vanished: (" << is[0] << ", " << is[1] << ", " << is[2] << ") after ("
                   << was[0] << ", " << was[1] << ", " << was[2] << ")";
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
Child startGame(const fs::path& saveDir, unsigned seed, long frames, bool traceToPipe, long fileSizeLimit = 0,
                const std::string& mode = "infinite") {
    std::vector<std::string> args{SWIPERUN_BINARY,
                                  "--headless",
                                  "--autoplay",
                                  "--mode",
                                  mode,
                                  "--mistakes",
                                  "0.5",
                                  "--seed",
                                  std::to_string(seed),
                                  "--frames",
                                  std::to_string(frames),
                                  "--save-dir",
                                  saveDir.string()};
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
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

// The first endless row as a trace line shows the game's records, if the line
// is whole and holds them.
std::optional<Row> endlessRowInTrace(const std::string& line) {
    const size_t at = line.find("\"records\":");
    if (at == std::string::npos) return std::nullopt;
    const size_t begin = at + std::strlen("\"records\":");
    const size_t end = line.find("]]", begin);
    if (end == std::string::npos) return std::nullopt;
    const nlohmann::json rows = nlohmann::json::parse(line.substr(begin, end + 2 - begin), nullptr, false);
    if (!rows.is_array() || rows.size() != 5) return std::nullopt;
    return rows[kEndlessRow].get<Row>();
}

// What one game did before it ended, as its trace tells: each score it
// ranked into the first endless row, in order, and how many of them it had
// surely committed (its trace showed them after a frame whose commit did not
// fail) before it was killed.
struct Played {
    std::vector<int> ranked;
    size_t committed = 0;
};

// Reads a game's trace line by line as it comes.
class TraceReader {
public:
    explicit TraceReader(int fd, Row start) : fd_(fd), row_(start) {}
    int fd() const { return fd_; }
    // Takes what the pipe holds; false at its end.
    bool take() {
        char buffer[65536];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0) return errno == EINTR || errno == EAGAIN;
        if (n == 0) return false;
        pending_.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            line(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
        return true;
    }
    void drain() {
        while (take()) {}
        ::close(fd_);
    }
    const Played& played() const { return played_; }

private:
    void line(const std::string& text) {
        if (text.find("settings: could not write") != std::string::npos) failedCommit_ = true;
        const std::optional<Row> row = endlessRowInTrace(text);
        if (!row || *row == row_) return;
        std::vector<int> now(row->begin(), row->end());
        for (int old : row_)
            if (auto it = std::find(now.begin(), now.end(), old); it != now.end()) now.erase(it);
        EXPECT_EQ(now.size(), 1u) << "one score ranks at a time";
        if (!now.empty()) played_.ranked.push_back(now[0]);
        row_ = *row;
        if (!failedCommit_) played_.committed = played_.ranked.size();
    }

    int fd_;
    Row row_;
    std::string pending_;
    bool failedCommit_ = false;
    Played played_;
};

// The best three of the starting row and the given leading part of each
// game's ranked scores.
Row bestOf(const Row& start, const std::vector<Played>& games, const std::vector<size_t>& taken) {
    std::vector<int> all(start.begin(), start.end());
    for (size_t g = 0; g < games.size(); ++g)
        all.insert(all.end(), games[g].ranked.begin(), games[g].ranked.begin() + static_cast<long>(taken[g]));
    std::sort(all.begin(), all.end(), std::greater<>());
    return {all[0], all[1], all[2]};
}

// True when `row` is what the games' commits leave together: the best three
// of the start and of each game's scores up to some commit no earlier than
// the last one it surely made. A record a game committed and the file lacks
// fits no such choice.
testing::AssertionResult isWhatTheGamesCommitted(const Row& start, const std::vector<Played>& games, const Row& row) {
    std::vector<size_t> taken;
    for (const Played& game : games) taken.push_back(game.committed);
    for (;;) {
        if (bestOf(start, games, taken) == row) return testing::AssertionSuccess();
        size_t g = 0;
        for (; g < games.size(); ++g) {
            if (++taken[g] <= games[g].ranked.size()) break;
            taken[g] = games[g].committed;
        }
        if (g == games.size()) break;
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "(" << row[0] << ", " << row[1] << ", " << row[2] << ") is not what the games committed:";
    for (const Played& game : games) {
        failure << " [";
        for (size_t i = 0; i < game.ranked.size(); ++i)
            failure << (i ? " " : "") << game.ranked[i] << (i + 1 == game.committed ? " |" : "");
        failure << "]";
    }
    return failure;
}

int killCount() {
    const char* text = std::getenv("SWIPERUN_SAVE_KILLS");
    const int kills = text != nullptr ? std::atoi(text) : 0;
    return kills > 0 ? kills : 60;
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
    int temporaryFiles() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(dir))
            count += entry.path().filename().string().starts_with("settings.json.tmp-");
        return count;
    }
    // How long a whole run of `frames` takes here (sanitizers slow it many
    // times), checking that it saved something.
    double timeAWholeRun(long frames) {
        writeRecords(file(), startingRecords());
        const auto begun = std::chrono::steady_clock::now();
        const Child whole = startGame(dir, 1, frames, false);
        EXPECT_GT(whole.pid, 0);
        const int status = waitFor(whole.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        EXPECT_TRUE(isOldOrCommitted(startingRecords(), parseRecords(file())));
        EXPECT_NE(rowOf(parseRecords(file()), kEndlessRow), rowOf(startingRecords(), kEndlessRow))
            << "a whole run saved nothing";
        return seconds;
    }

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
        EXPECT_EQ(temporaryFiles(), 0) << "a cut-short temporary file stayed";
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
    // The kills spread over a whole run: over title, run, result and the saves.
    const double wholeRun = timeAWholeRun(kRunFrames);
    ASSERT_FALSE(HasFailure());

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

        if (temporaryFiles() > 0) ++midWrite;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().starts_with("settings.json.tmp-")) fs::remove(entry.path());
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

// Two games, one per endless mode, play at once on one save folder: each
// mode's records are the ones that game alone leaves, whichever saved last.
TEST_F(RecordsCrashTest, TwoGamesOnOneFolderKeepBothModesRecords) {
    const Records start = startingRecords(true);
    const struct {
        const char* mode;
        unsigned seed;
        int row;
    } games[] = {{"infinite", 11, 3}, {"infinite2", 12, 4}};
    Row alone[2];
    for (int g = 0; g < 2; ++g) {
        writeRecords(file(), start);
        const Child child = startGame(dir, games[g].seed, 2 * kRunFrames, false, 0, games[g].mode);
        ASSERT_GT(child.pid, 0);
        ASSERT_EQ(waitFor(child.pid), 0);
        alone[g] = rowOf(parseRecords(file()), games[g].row);
        ASSERT_NE(alone[g], rowOf(start, games[g].row)) << games[g].mode << " saved nothing";
    }

    writeRecords(file(), start);
    Child together[2];
    for (int g = 0; g < 2; ++g) {
        together[g] = startGame(dir, games[g].seed, 2 * kRunFrames, false, 0, games[g].mode);
        ASSERT_GT(together[g].pid, 0);
    }
    for (const Child& child : together) ASSERT_EQ(waitFor(child.pid), 0);
    const Records now = parseRecords(file());
    for (int g = 0; g < 2; ++g) EXPECT_EQ(rowOf(now, games[g].row), alone[g]) << games[g].mode;
}

// Four games on one save folder, each killed at a random moment of its run:
// the file is whole every time and holds every record the games committed.
TEST_F(RecordsCrashTest, FourGamesKilledAtRandomLoseNoRecord) {
    constexpr int kGames = 4;
    const int kills = killCount();
    const Records start = startingRecords();
    const Row startRow = rowOf(start, kEndlessRow);
    int killed = 0, changed = 0, midWrite = 0, sure = 0;
    // Each seed's ranked scores when its game plays to the end alone; a game
    // plays the same with others beside it, as it never reads the file again,
    // and a killed game's trace loses what it had not yet flushed.
    std::map<unsigned, std::vector<int>> wholeRuns;

    // One round: the games start together; each is killed at its moment (or
    // plays to its end without one) and the folder is checked.
    const auto playRound = [&](const std::vector<unsigned>& seeds, long frames, const std::vector<double>& killAfter) {
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        writeRecords(file(), start);
        const auto begun = std::chrono::steady_clock::now();
        std::vector<Child> children;
        std::vector<TraceReader> traces;
        for (int g = 0; g < kGames; ++g) {
            children.push_back(startGame(dir, seeds[g], frames, true));
            EXPECT_GT(children.back().pid, 0);
            if (children.back().pid <= 0) return 0.0;
            traces.emplace_back(children.back().output, startRow);
        }
        // The traces are read while the games play, or a full pipe would stop them.
        std::vector<bool> open(kGames, true);
        for (int left = kGames; left > 0;) {
            std::vector<pollfd> fds;
            for (const TraceReader& t : traces) fds.push_back({t.fd(), POLLIN, 0});
            ::poll(fds.data(), fds.size(), 2);
            const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
            for (int g = 0; g < kGames; ++g) {
                if (!open[g]) continue;
                const bool ended = (fds[g].revents & (POLLIN | POLLHUP)) != 0 && !traces[g].take();
                const bool due = !killAfter.empty() && now >= killAfter[g];
                if (!ended && !due) continue;
                if (due) ::kill(children[g].pid, SIGKILL);
                const int status = waitFor(children[g].pid);
                if (killAfter.empty()) {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                }
                killed += WIFSIGNALED(status);
                open[g] = false;
                --left;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        std::vector<Played> played;
        for (int g = 0; g < kGames; ++g) {
            traces[g].drain();
            Played game = traces[g].played();
            std::vector<int>& whole = wholeRuns[seeds[g]];
            const size_t common = std::min(whole.size(), game.ranked.size());
            EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + static_cast<long>(common), game.ranked.begin()))
                << "seed " << seeds[g] << " played otherwise than alone";
            if (game.ranked.size() > whole.size()) whole = game.ranked;
            game.ranked = whole;
            if (!killAfter.empty()) sure += static_cast<int>(game.committed);
            played.push_back(std::move(game));
        }

        midWrite += temporaryFiles() > 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "settings.json" || name == "settings.json.lock" ||
                        name.starts_with("settings.json.tmp-") || name == "replays" || name == "replays.lock")
                << name << " was left in the save folder";
        }
        // A replay kept is whole, to its last line, whatever was killed while writing one.
        std::error_code noReplays;
        for (const auto& entry : fs::directory_iterator(dir / "replays", noReplays)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".replay.tmp-") != std::string::npos) continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(name.ends_with(".replay") && text.starts_with("# replay 1\n") && text.ends_with(" quit\n"))
                << name << " is no whole replay";
        }
        const Records now = parseRecords(file());
        EXPECT_TRUE(isOldOrCommitted(start, now));
        EXPECT_TRUE(isWhatTheGamesCommitted(startRow, played, rowOf(now, kEndlessRow)));
        changed += now != start;

        engine::SettingsStore store;
        store.open(dir);
        EXPECT_FALSE(anyStartingWith(dir, "settings.damaged-"));
        EXPECT_EQ(Records(store.values().begin(), store.values().end()), now);
        return seconds;
    };

    // Whole runs of a few seeds, four at once, tell what each seed ranks and
    // how long a run takes here (sanitizers and the traces slow it many
    // times), so the kills spread over all of it: title, run, result, saves.
    constexpr unsigned kSeeds = 8;
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) seeds.push_back(seed);
    double wholeRun = 0.0;
    for (unsigned first = 0; first < kSeeds; first += kGames) {
        const std::vector<unsigned> some(seeds.begin() + first, seeds.begin() + first + kGames);
        wholeRun = std::max(wholeRun, playRound(some, 2 * kRunFrames, {}) / 2);
    }
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(changed, static_cast<int>(kSeeds / kGames)) << "whole runs saved nothing";

    std::mt19937 random(20240612);
    std::uniform_real_distribution<double> moment(0.05 * wholeRun, 0.95 * wholeRun);
    for (int round = 0; killed < kills && round < kills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::shuffle(seeds.begin(), seeds.end(), random);
        std::vector<double> killAfter;
        for (int g = 0; g < kGames; ++g) killAfter.push_back(moment(random));
        // Longer than the kills reach, so that each one lands inside the run.
        playRound({seeds.begin(), seeds.begin() + kGames}, 3 * kRunFrames, killAfter);
        ASSERT_FALSE(HasFailure());
    }
    EXPECT_GE(killed, kills);
    EXPECT_GE(changed, killed / kGames / 4) << "too few rounds saved anything to prove much";
    std::printf(
        "%d games killed in %d-game rounds; %d rounds saved, %d left a temporary file; "
        "%d scores were surely committed before a kill\n",
        killed, kGames, changed - static_cast<int>(kSeeds / kGames), midWrite, sure);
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
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {}
    }
    {
        std::ofstream filler(dir / "filler-tail", std::ios::binary);
        while (filler.put('x') && filler.flush()) {}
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
