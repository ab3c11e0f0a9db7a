// pelagor_monkey: random play through the built `pelagor` (Monkey.h).
//
//   pelagor_monkey [--hours H] [--seed S] [--jobs J|cores/N] [--every-screen]
//   pelagor_monkey --case SEED
//
// Plays cases from seed S until H hours of game time have been played (default 1), J at a
// time (default: the cores this process may run on; cores/N: those shared by N, at least one), checks every trace and prints the figures: cases,
// game hours per screen, cases refused on purpose, violations. --every-screen also fails a run
// in which some screen got no play at all. A violation names its case; --case SEED replays
// that one case alone, prints its script and keeps its folder. Exit status 0 when every rule
// held.

#include <sched.h>

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/Monkey.h"

namespace {

std::uint64_t caseSeed(std::uint64_t seed, std::uint64_t index) {
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + index + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

template <class T>
bool parse(const char* text, T& out) {
    const std::string s(text);
    const auto result = std::from_chars(s.data(), s.data() + s.size(), out);
    return result.ec == std::errc() && result.ptr == s.data() + s.size();
}

int usage() {
    std::fputs(
        "usage: pelagor_monkey [--hours H] [--seed S] [--jobs J|cores/N] [--every-screen]\n"
        "       pelagor_monkey --case SEED\n",
        stderr);
    return 2;
}

// The cores this process may run on (taskset and cgroup limits included), at least one.
unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// "J" or "cores/N".
bool parseJobs(const std::string& text, unsigned& jobs) {
    unsigned share = 0;
    if (text.rfind("cores/", 0) == 0 && parse(text.c_str() + 6, share) && share > 0) {
        jobs = std::max(1u, usableCores() / share);
        return true;
    }
    return parse(text.c_str(), jobs) && jobs > 0;
}

const char* const kScreens[] = {"MainMenu", "ChooseGun", "Screen1", "Screen22", "RingAlert"};

}  // namespace

int main(int argc, char** argv) {
    double hours = 1;
    std::uint64_t seed = 1;
    unsigned jobs = usableCores();
    bool everyScreen = false;
    std::optional<std::uint64_t> single;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--hours" && hasValue && parse(argv[++i], hours) && hours > 0) continue;
        if (arg == "--seed" && hasValue && parse(argv[++i], seed)) continue;
        if (arg == "--jobs" && hasValue && parseJobs(argv[++i], jobs)) continue;
        if (arg == "--case" && hasValue && parse(argv[++i], seed)) {
            single = seed;
            continue;
        }
        if (arg == "--every-screen") {
            everyScreen = true;
            continue;
        }
        return usage();
    }
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<monkey::Case> cases;
    if (single) {
        ::setenv("PELAGOR_KEEP_SCENARIO", "1", 1);
        cases.push_back(monkey::makeCase(*single));
        std::printf("case %llu: window %dx%d, %s store, autoplay %s, java %s; script:\n%s",
                    static_cast<unsigned long long>(*single), cases[0].width, cases[0].height,
                    cases[0].fresh ? "fresh" : "saved", cases[0].autoplay ? "on" : "off", cases[0].java ? "on" : "off",
                    cases[0].script.c_str());
        for (const auto& [key, value] : cases[0].store) std::printf("store %s = %lld\n", key.c_str(), static_cast<long long>(value));
    } else {
        double planned = 0;
        for (std::uint64_t i = 0; planned < hours * 3600; ++i) {
            cases.push_back(monkey::makeCase(caseSeed(seed, i)));
            if (cases.back().badLine == 0) planned += static_cast<double>(cases.back().frames) / 60.0;
        }
    }

    std::mutex mutex;
    std::atomic<std::size_t> next{0};
    double gameSeconds = 0;
    std::map<std::string, double> perScreen;
    int refused = 0, failed = 0, withoutJava = 0;
    const auto worker = [&] {
        for (std::size_t i = next++; i < cases.size(); i = next++) {
            const monkey::Case& c = cases[i];
            scenario::Scenario game;
            const monkey::Outcome outcome = monkey::runCase(c, game);
            std::lock_guard lock(mutex);
            gameSeconds += outcome.gameSeconds;
            for (const auto& [screen, seconds] : outcome.screenSeconds) perScreen[screen] += seconds;
            refused += c.badLine > 0;
            withoutJava += !c.java;
            if (!outcome.violations.empty()) {
                ++failed;
                std::printf("FAILED case %llu (replay: pelagor_monkey --case %llu; folder %s)\n",
                            static_cast<unsigned long long>(c.seed), static_cast<unsigned long long>(c.seed),
                            game.directory().c_str());
                for (const std::string& v : outcome.violations) std::printf("  %s\n", v.c_str());
                std::fflush(stdout);
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < std::min<std::size_t>(jobs, cases.size()); ++j) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();

    std::printf("monkey: %zu cases (%d without Java, %d refused on purpose), %.2f game hours:", cases.size(), withoutJava,
                refused, gameSeconds / 3600);
    for (const auto& [screen, seconds] : perScreen) std::printf(" %s %.2f h", screen.c_str(), seconds / 3600);
    std::printf("; %d failed\n", failed);
    if (everyScreen && !single) {
        for (const char* screen : kScreens) {
            if (perScreen[screen] <= 0) {
                std::printf("FAILED: no play on %s\n", screen);
                ++failed;
            }
        }
    }
    return failed == 0 ? 0 : 1;
}
