#pragma once
// Whole-process timing for the benchmarks that measure what the shipped executable pays:
// start a program (no shell), optionally stop the clock at the first line of its standard
// output that contains a marker, and wait for it to end.
//
//     const bench::Timed t = bench::timeProcess({bench::pelagor(), "--headless", ...});
//     t.ok, t.seconds (exec to exit), t.markSeconds (exec to the marker; < 0 without one)
//
// `atMark` (optional) is called with the child's pid when the marker shows, and may act on the
// child (send it the player's quit); t.afterMarkSeconds is then the end of that call to exit.
//
// The child's standard error goes to /dev/null unless PELAGOR_BENCH_STDERR=1; its standard
// output is read through a pipe and dropped.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct Timed {
    bool ok = false;               // started, and exited with status 0
    double seconds = 0;            // exec to exit
    double markSeconds = -1;       // exec to the first output line holding the marker
    double afterMarkSeconds = -1;  // the end of the atMark call to exit
};

// The game built next to the benchmarks; PELAGOR_BENCH_GAME names another executable.
inline std::string pelagor() {
    if (const char* other = std::getenv("PELAGOR_BENCH_GAME"); other && *other) return other;
    return std::string(PELAGOR_BINARY_DIR) + "/pelagor";
}

// The unchanged game to compare with (PELAGOR_BENCH_BEFORE), or "" when none is given.
inline std::string pelagorBefore() {
    const char* before = std::getenv("PELAGOR_BENCH_BEFORE");
    return before && *before ? before : "";
}

inline Timed timeProcess(const std::vector<std::string>& args, const std::string& marker = "",
                         const std::vector<std::string>& extraEnv = {},
                         const std::function<void(pid_t)>& atMark = {}) {
    using Clock = std::chrono::steady_clock;
    Timed result;
    int out[2];
    if (::pipe(out) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    const char* showStderr = std::getenv("PELAGOR_BENCH_STDERR");
    if (!(showStderr && std::string(showStderr) == "1"))
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    for (const std::string& e : extraEnv) envText.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText(args);
    std::vector<char*> argv;
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    std::string pending;
    char buffer[65536];
    Clock::time_point acted{};
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        if (marker.empty() || result.markSeconds >= 0) continue;
        pending.append(buffer, static_cast<std::size_t>(n));
        if (pending.find(marker) != std::string::npos) {
            result.markSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            pending.clear();
            if (atMark) {
                atMark(pid);
                acted = Clock::now();
            }
        } else if (pending.size() > marker.size()) {
            pending.erase(0, pending.size() - marker.size());
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const Clock::time_point end = Clock::now();
    result.seconds = std::chrono::duration<double>(end - start).count();
    if (acted != Clock::time_point{}) result.afterMarkSeconds = std::chrono::duration<double>(end - acted).count();
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench
