// The game as a player starts it: the real binary, headless and in a window,
// from exec to its first frame, and its peak resident memory over an endless
// autoplay run. The windowed cases need a display (xvfb-run gives one).
//
// The program is the swiperun beside this benchmark, or SWIPERUN_BINARY.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string binary() {
    if (const char* set = std::getenv("SWIPERUN_BINARY"); set && *set) return set;
    return (fs::read_symlink("/proc/self/exe").parent_path() / "swiperun").string();
}

// A save folder with every mode open, so autoplay can start an endless run;
// removed at exit.
const std::string& saveDir() {
    static const struct Folder {
        std::string path;
        Folder() {
            char pattern[] = "/tmp/swiperun-bench-XXXXXX";
            path = ::mkdtemp(pattern) ? pattern : "/tmp";
            std::ofstream(fs::path(path) / "settings.json")
                << R"({"DataVersion": 1, "Easy1": 1200, "Easy2": 1000, "Easy3": 800,
                       "Normal1": 4000, "Normal2": 3000, "Normal3": 2000, "Hard1": 6000, "Hard2": 5000, "Hard3": 4000,
                       "Infinite1": 18000, "Infinite2": 14000, "Infinite3": 10000,
                       "Infinite2_1": 18000, "Infinite2_2": 14000, "Infinite2_3": 10000, "Unlock": 4})";
        }
        ~Folder() {
            std::error_code ec;
            if (path != "/tmp") fs::remove_all(path, ec);
        }
    } folder;
    return folder.path;
}

struct Finished {
    int exitCode = -1;  // -1: did not exit normally
    double seconds = 0.0;
    double peakMegabytes = 0.0;
};

// Runs the game to its end with its output thrown away.
Finished runGame(std::vector<std::string> args) {
    args.insert(args.begin(), binary());
    args.push_back("--save-dir");
    args.push_back(saveDir());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Finished done;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return done;
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    done.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    done.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    return done;
}

bool haveDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland)) return true;
    state.SkipWithError("no display: run it under xvfb-run");
    return false;
}

// Exec to exit of a one-frame run: loading, the first frame and tearing down,
// so an upper bound of the wait for the first frame.
void startToFirstFrame(benchmark::State& state, std::vector<std::string> args) {
    args.push_back("--frames");
    args.push_back("1");
    for (auto _ : state) {
        const Finished run = runGame(args);
        if (run.exitCode != 0) {
            state.SkipWithError(("the game exited with " + std::to_string(run.exitCode)).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
}

void BM_StartToFirstFrameHeadless(benchmark::State& state) { startToFirstFrame(state, {"--headless"}); }
BENCHMARK(BM_StartToFirstFrameHeadless)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_StartToFirstFrameWindowed(benchmark::State& state) {
    if (haveDisplay(state)) startToFirstFrame(state, {});
}
BENCHMARK(BM_StartToFirstFrameWindowed)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Peak resident memory of an endless autoplay run of `frames` frames, and
// the frames per second the whole program kept up (title, results and
// restarts included).
void peakMemory(benchmark::State& state, std::vector<std::string> args, long frames) {
    args.insert(args.end(), {"--autoplay", "--mode", "infinite", "--mistakes", "0.02", "--seed", "5", "--frames",
                             std::to_string(frames)});
    Finished run;
    for (auto _ : state) {
        run = runGame(args);
        if (run.exitCode != 0) {
            state.SkipWithError(("the game exited with " + std::to_string(run.exitCode)).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["peak_rss_MB"] = run.peakMegabytes;
    state.counters["frames_per_second"] = static_cast<double>(frames) / run.seconds;
}

// Ten minutes of game time.
void BM_PeakMemoryHeadless(benchmark::State& state) { peakMemory(state, {"--headless"}, 36000); }
BENCHMARK(BM_PeakMemoryHeadless)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Twenty seconds or so in the window, on the real clock: through the title
// and the opening flight into the run.
void BM_PeakMemoryWindowed(benchmark::State& state) {
    if (haveDisplay(state)) peakMemory(state, {}, 1200);
}
BENCHMARK(BM_PeakMemoryWindowed)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
