/*
 * Judges a recorded session in two stages and works out which scores it earns. inspectReplay
 * checks the text without playing it and leaves a playable copy with the claims of earlier bests
 * taken out; Verifier::run then plays such a text in a limited child process and reads the game's
 * trace from a pipe. Trace lines go in order to TraceCredits, since a score counts only on the
 * screen announced before it. The credits are used only when the game ends with status 0. The kind
 * of network isolation is probed once per process, by the first Verifier, and reused by each run.
 */
#include "board/Verifier.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

extern char** environ;

namespace board {
namespace {

constexpr std::string_view kMagic = "# pelagor ";
constexpr uid_t kNobody = 65534;

// The words are views into `line`, so the text behind it must outlive them. Runs of blanks give no
// empty words.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The progress keys that only say how well the player did before: never taken on their word.
bool isClaimOfBest(std::string_view key) {
    // CCC_Score7 is a claim; CCC_Score, CCC_Score23 and CCC_Score7x are not. The whole rest of the
    // key must be a number from 1 to 22.
    if (key == "CCC_TotalScore") return true;
    if (key.substr(0, 9) != "CCC_Score") return false;
    int level = 0;
    const std::string_view digits = key.substr(9);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
    return ec == std::errc() && end == digits.data() + digits.size() && level >= 1 && level <= 22;
}

}  // namespace

InspectedReplay inspectReplay(std::string_view text) {
    InspectedReplay out;
    // Clears the text gathered so far, so a refusal comes without a playable part; a seed already
    // read stays in the result.
    auto refuse = [&](std::string why) {
        out.refusal = std::move(why);
        out.playable.clear();
        return out;
    };
    if (text.find('\0') != std::string_view::npos) return refuse("damaged: the replay holds a NUL byte");
    // find() gives npos when there is no newline, and min() then takes the whole text as the
    // header.
    const std::size_t firstEnd = std::min(text.find('\n'), text.size());
    std::string_view header = text.substr(0, firstEnd);
    if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
    if (header.substr(0, kMagic.size()) != kMagic)
        return refuse("damaged: the first line is not a recording's '# pelagor VERSION --window WxH --seed N'");
    const std::vector<std::string_view> headerWords = words(header.substr(kMagic.size()));
    bool autoplay = false;
    // Takes both "--seed N" and "--seed=N"; if several are given, the last one stands. A "--seed"
    // with nothing after it sets no seed and is refused below.
    for (std::size_t i = 0; i < headerWords.size(); ++i) {
        const std::string_view w = headerWords[i];
        if (w == "--autoplay") autoplay = true;
        std::string_view value;
        if (w == "--seed" && i + 1 < headerWords.size()) value = headerWords[++i];
        else if (w.substr(0, 7) == "--seed=")
            value = w.substr(7);
        else
            continue;
        std::uint64_t seed = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
        // Both tests are needed: "12x" parses but stops early, and 18446744073709551616 is out of
        // range.
        if (ec != std::errc() || end != value.data() + value.size())
            return refuse("damaged: the header's seed is not an unsigned 64-bit number");
        out.seed = seed;
    }
    if (!out.seed) return refuse("damaged: the header names no --seed");
    // Tested after the loop, so this refusal still carries the seed.
    if (autoplay) return refuse("autoplay: the session was played by the built-in autoplayer");

    out.playable.reserve(text.size());
    std::size_t at = 0;
    int number = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        ++number;
        at = end + 1;
        const std::vector<std::string_view> w = words(line);
        bool keep = true;
        // The first line was judged above as the header and is copied as it is.
        if (number > 1 && !w.empty()) {
            if (w[0] == "#" && w.size() > 1 && w[1] == "autoplay")
                return refuse("autoplay: the session was played by the built-in autoplayer");
            if (w[0] == "#autoplay")
                return refuse("autoplay: the session was played by the built-in autoplayer");
            if (w[0] == "screenshot")
                return refuse("screenshot lines are not accepted (line " + std::to_string(number) + ")");
            if (w[0] == "set" && w.size() >= 2 && isClaimOfBest(w[1])) keep = false;
        }
        if (keep) out.playable.append(line);
        // A dropped line still leaves its newline, so line numbers in the playable text match
        // those of the original: "set CCC_Score5 900" turns into an empty line.
        out.playable += '\n';
    }
    return out;
}

void TraceCredits::line(std::string_view text) {
    // A cheap text search spares most of the trace a JSON parse. It relies on the game writing
    // these pairs without spaces. The words could also sit deeper in a line, so `kind` is read
    // again after parsing.
    const bool scene = text.find("\"kind\":\"scene\"") != std::string_view::npos;
    const bool store = text.find("\"kind\":\"store\"") != std::string_view::npos;
    if (!scene && !store) return;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        // Stays set for the rest of the trace and makes run() report a failure instead of
        // crediting what could be read.
        malformed_ = true;
        return;
    }
    const std::string kind = j.value("kind", "");
    if (kind == "scene") {
        // Kept between calls: the later store lines are judged by the latest scene.
        screen_ = j.value("screen", "");
        return;
    }
    if (kind != "store" || j.value("op", "") != "set") return;
    const std::string key = j.value("key", "");
    // The prefix test shuts out CCC_TotalScore, which names no level. What passes ends in a number
    // from 1 to 22, so stoi below cannot fail and `level` is a valid index into best_.
    if (key.rfind("CCC_Score", 0) != 0 || !isClaimOfBest(key)) return;
    const auto value = j.find("value");
    if (value == j.end() || !value->is_number_integer()) return;
    const int level = std::stoi(key.substr(9));
    const std::int64_t hunted = value->get<std::int64_t>();
    // Checked in 64 bits, before the cast to int could cut the value.
    if (hunted <= 0 || hunted > 1000000) return;
    // Levels 1 to 21 count only while the screen is Screen1, and level 22 only on Screen22; a
    // score stored on another screen is passed over.
    if ((level <= 21 && screen_ != "Screen1") || (level == 22 && screen_ != "Screen22")) return;
    best_[level] = std::max(best_[level], static_cast<int>(hunted));
}

std::vector<Credit> TraceCredits::credits() const {
    std::vector<Credit> out;
    for (int level = 1; level <= 22; ++level)
        if (best_[level] > 0) out.push_back(Credit{level, best_[level]});
    return out;
}

namespace {

// 0: a network namespace of its own; 1: the same inside a user namespace; 2: none possible.
int isolateNetwork(int mode) {
    // Success returns the mode itself and failure returns -1, so callers compare the result with
    // the mode they asked for.
    if (mode == 0) return ::unshare(CLONE_NEWNET) == 0 ? 0 : -1;
    if (mode == 1) return ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 ? 1 : -1;
    return 2;
}

// Each try runs in a forked child, because unshare would move the calling process itself for good.
// Mode 0 comes first; mode 1 is for processes without the privilege it needs. A failed fork counts
// as a failed try.
int probeIsolation() {
    for (int mode = 0; mode < 2; ++mode) {
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(isolateNetwork(mode) == mode ? 0 : 1);
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) return mode;
    }
    return 2;
}

// -1 until the first Verifier has probed.
int gNetworkMode = -1;

std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (line.rfind("pelagor: ", 0) == 0) line.erase(0, 9);
    if (line.size() > 300) line = line.substr(0, 300) + "...";
    return line;
}

}  // namespace

Verifier::Verifier(std::string game, std::string scratch, VerifierLimits limits)
    : game_(std::move(game)), scratch_(std::move(scratch)), limits_(limits) {
    if (gNetworkMode < 0) gNetworkMode = probeIsolation();
    isolation_ = gNetworkMode == 0   ? "a network namespace of its own"
                 : gNetworkMode == 1 ? "a user and network namespace of its own"
                                     : "NO network isolation (this system allows no network namespace)";
}

// Refused means that the replay is at fault, Failed that the check itself could not be done. Each
// call works in a folder of its own, so calls do not share files.
Verdict Verifier::run(const std::string& playable) const {
    Verdict verdict;
    auto failed = [&](std::string why) {
        verdict.outcome = Verdict::Outcome::Failed;
        verdict.reason = std::move(why);
        return verdict;
    };
    std::string folder = scratch_ + "/pelagor-verify-XXXXXX";
    // mkdtemp writes the real name over the X's, so `folder` is right from here on.
    if (!::mkdtemp(folder.data())) return failed("cannot make a working folder in " + scratch_ + ": " + std::strerror(errno));
    // Removes the folder on every return below. The child leaves through execve or _exit, which
    // run no destructors, so it does not delete the folder itself.
    struct Cleanup {
        std::string path;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } cleanup{folder};
    const bool root = ::geteuid() == 0;
    {
        std::ofstream out(folder + "/session.replay", std::ios::binary);
        out << playable;
        // Writes are buffered, so a full disk may show only at the flush.
        if (!out.flush()) return failed("cannot write the replay into " + folder);
    }
    // mkdtemp makes the folder for its owner alone, so a child that gives up root could not enter
    // it without this.
    if (root && (::chown(folder.c_str(), kNobody, kNobody) != 0 || ::chmod((folder + "/session.replay").c_str(), 0644) != 0))
        return failed("cannot hand " + folder + " to uid 65534: " + std::strerror(errno));

    // Everything the child needs is made before fork(): after it only system calls run.
    std::vector<std::string> args = {game_, "--replay", "session.replay", "--trace", "-", "--activity-classpath",
                                     "no-java"};
    // The child gets this list in place of the server's environment. The home, data and temporary
    // paths lie in the working folder and go away with it.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + folder, "XDG_DATA_HOME=" + folder + "/data",
                                    "XDG_CONFIG_HOME=" + folder + "/config", "TMPDIR=" + folder, "LANG=C.UTF-8",
                                    "TZ=UTC", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    if (const char* assets = std::getenv("PELAGOR_ASSETS")) env.push_back(std::string("PELAGOR_ASSETS=") + assets);
    std::vector<char*> argv, envp;
    // These pointers lead into `args` and `env`, which must not change from here to execve.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // At the soft limit the kernel sends SIGXCPU, and a second later, at the hard one, SIGKILL;
    // both are read as the CPU limit below.
    const rlimit cpu{static_cast<rlim_t>(limits_.cpuSeconds), static_cast<rlim_t>(limits_.cpuSeconds + 1)};
    const rlimit memory{static_cast<rlim_t>(limits_.memoryBytes), static_cast<rlim_t>(limits_.memoryBytes)};
    const rlimit files{64, 64};
    const int networkMode = gNetworkMode;

    int out[2], err[2];
    // O_CLOEXEC keeps the pipe ends from leaking into programs started by other threads; the
    // copies that dup2 makes below do not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) return failed(std::string("pipe: ") + std::strerror(errno));
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return failed(std::string("pipe: ") + std::strerror(errno));
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
        return failed(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        // Only system calls from here on; a failure says which step failed on stderr.
        auto die = [](const char* why) {
            const ssize_t ignored = ::write(2, why, std::strlen(why));
            (void)ignored;
            ::_exit(126);
        };
        ::setpgid(0, 0);
        const int null = ::open("/dev/null", O_RDONLY);
        // No message here, because stderr may not be connected yet.
        if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0) ::_exit(126);
        ::close_range(3, ~0U, 0);
        // Comes before the change of uid, which would take away the privilege that mode 0 needs.
        if (networkMode < 2 && isolateNetwork(networkMode) != networkMode) die("cannot make a network namespace\n");
        // Groups, then gid, then uid: once the uid is given up, the other two can no longer be
        // changed.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            die("cannot become uid 65534\n");
        if (::chdir(folder.c_str()) != 0)
            die("cannot enter the working folder (uid 65534 needs to search every folder above it)\n");
        // A memory limit of 0 means none.
        if (::setrlimit(RLIMIT_CPU, &cpu) != 0 || (memory.rlim_cur > 0 && ::setrlimit(RLIMIT_AS, &memory) != 0) ||
            ::setrlimit(RLIMIT_NOFILE, &files) != 0)
            die("cannot set the limits\n");
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only if execve fails. die() ends with status 126, which the parent reports as
        // Failed together with this text.
        die("cannot run the game\n");
    }
    ::close(out[1]);
    ::close(err[1]);

    TraceCredits credits;
    std::string pending, errors;
    std::uint64_t traceBytes = 0;
    bool tooLong = false, late = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limits_.wallSeconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    // Ends when both pipes are closed, which a read of 0 bytes shows once the child's side is
    // gone, or at the deadline or the trace limit. Both pipes are served together, so the child
    // does not stall on a full one.
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        const int ready = ::poll(fds, 2, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        for (pollfd& p : fds) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                ::close(p.fd);
                // poll() skips negative descriptors, so a closed pipe can stay in the array.
                p.fd = -1;
                --open;
                continue;
            }
            if (p.fd == err[0]) {
                // Past the limit stderr is still read but dropped, so a talkative game keeps
                // running.
                if (errors.size() < 65536) errors.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            traceBytes += static_cast<std::uint64_t>(n);
            if (traceBytes > limits_.traceBytes) {
                tooLong = true;
                open = 0;
                break;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
            // A read can end inside a line. Whole lines are passed on and the rest waits in
            // `pending`: after "one\ntw", "one" is handled and "tw" is kept for the next read.
            std::size_t from = 0, nl;
            while ((nl = pending.find('\n', from)) != std::string::npos) {
                credits.line(std::string_view(pending).substr(from, nl - from));
                from = nl + 1;
            }
            pending.erase(0, from);
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0) ::close(p.fd);
    // The negative pid addresses the process group that the child made for itself, so processes it
    // started are killed too.
    if (late || tooLong) ::kill(-pid, SIGKILL);
    int status = 0;
    for (;;) {
        // Closed pipes do not prove that the game has ended, so the wait polls and keeps to the
        // same deadline.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (std::chrono::steady_clock::now() > deadline) {
            late = true;
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    verdict.outcome = Verdict::Outcome::Refused;
    // Must come before the signal test: a child killed here also shows SIGKILL and would otherwise
    // be blamed on CPU time.
    if (late) {
        verdict.reason = "limits: the replay did not finish within " + std::to_string(static_cast<int>(limits_.wallSeconds)) + " s";
        return verdict;
    }
    if (tooLong) {
        verdict.reason = "limits: the replay's trace is longer than " + std::to_string(limits_.traceBytes >> 20) + " MiB";
        return verdict;
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGXCPU || sig == SIGKILL)
            verdict.reason = "limits: the replay needs more than " + std::to_string(limits_.cpuSeconds) + " CPU seconds";
        else
            verdict.reason = "does not replay: the game stopped on signal " + std::to_string(sig);
        return verdict;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Status 2 is taken as the game turning down the replay, with its reason on stderr. Any other
    // nonzero status counts as a failure of the check.
    if (code == 2) {
        verdict.reason = "does not replay: " + firstLine(errors);
        return verdict;
    }
    if (code != 0) return failed("the game (" + game_ + ") ended with status " + std::to_string(code) + ": " + firstLine(errors));
    if (credits.malformed()) return failed("the game's trace could not be read");
    verdict.outcome = Verdict::Outcome::Accepted;
    verdict.hunts = credits.credits();
    return verdict;
}

}  // namespace board
