// Scenario runner: a temporary folder per scenario, `pelagor` as a child process in an
// environment of the scenario's own, and the scenario's store file. POSIX only (posix_spawn,
// pipes, poll), like the desktop host. The trace's JSON: ScenarioJson.cpp, ScenarioTrace.cpp.

#include "tests/support/Scenario.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "tests/support/Process.h"

extern char** environ;

namespace scenario {

std::string pelagorBinary() { return std::string(PELAGOR_BINARY_DIR) + "/pelagor"; }

void writeFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

namespace {

// Unset, empty and "0" mean the folder is removed; other values, even "no", keep it.
bool keepFolders() {
    const char* keep = std::getenv("PELAGOR_KEEP_SCENARIO");
    return keep && *keep && std::strcmp(keep, "0") != 0;
}

// The limit for one run in seconds. atof gives 0 for text that is no number, so "abc", "0" and
// "-5" fall back to 300 while "2.5" is taken.
double timeoutSeconds() {
    if (const char* s = std::getenv("PELAGOR_SCENARIO_TIMEOUT")) {
        const double v = std::atof(s);
        if (v > 0) return v;
    }
    return 300;
}

// Owns both ends of a pipe: 0 is for reading, 1 for writing. A closed end becomes -1, so closing
// it twice does nothing and the destructor closes just what is left.
struct Pipe {
    int fd[2] = {-1, -1};
    // Close-on-exec keeps these descriptors out of the child; it gets its ends as dup2 copies,
    // which do not carry the flag.
    bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
    void closeEnd(int i) {
        if (fd[i] >= 0) ::close(fd[i]);
        fd[i] = -1;
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
};

// The sanitizers' own settings, which the test's runner chose for the whole suite.
bool isSanitizerSetting(std::string_view name) {
    // Matched by suffix, so ASAN_OPTIONS, UBSAN_OPTIONS and ASAN_SYMBOLIZER_PATH all pass.
    return name.ends_with("SAN_OPTIONS") || name.ends_with("SAN_SYMBOLIZER_PATH");
}

// The game's environment: a fixed one of the scenario's own, nothing of the caller's but the
// sanitizers' settings, and then what the test asked for with `env`.
std::vector<std::string> childEnvironment(const std::string& dir, const std::map<std::string, std::string>& asked) {
    const std::string home = dir + "/home";
    std::map<std::string, std::string> values = {
        {"PATH", "/usr/bin:/bin"},
        {"HOME", home},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"TZ", "UTC"},
        {"LANG", "C.UTF-8"},
        {"SDL_AUDIODRIVER", "dummy"},
    };
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos || !isSanitizerSetting(entry.substr(0, eq))) continue;
        values[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
    }
    // A sanitizer build's leak checker keeps its list of used suppressions to itself, so stderr
    // holds only what the game wrote.
    std::string& lsan = values["LSAN_OPTIONS"];
    // Options are joined with colons: "verbosity=1" becomes "verbosity=1:print_suppressions=0".
    // The lookup above makes an empty entry when the runner set none.
    lsan += lsan.empty() ? "print_suppressions=0" : ":print_suppressions=0";
    // Applied last, so a test can replace any value above, LSAN_OPTIONS included. The map leaves
    // one entry per name.
    for (const auto& [name, value] : asked) values[name] = value;
    std::vector<std::string> strings;
    for (const auto& [name, value] : values) strings.push_back(name + "=" + value);
    return strings;
}

// The store schema the game's SQLite store uses.
constexpr const char* kCreateSettings =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

}  // namespace

Scenario::Scenario() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "pelagor-scenario-XXXXXX").string();
    // mkdtemp replaces the X's in `pattern` itself, so the string holds the real folder name
    // afterwards. Without a folder no scenario can run, hence the abort.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "scenario: cannot create a temporary folder from '%s': %s\n", pattern.c_str(),
                     std::strerror(errno));
        std::abort();
    }
    dir_ = pattern;
    store_ = dir_ + "/progress.db";
    std::error_code ignored;
    std::filesystem::create_directory(dir_ + "/home", ignored);
    seed_ = 1;
}

Scenario::~Scenario() {
    if (keepFolders()) return;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

Scenario& Scenario::seed(std::uint64_t n) {
    seed_ = n;
    return *this;
}

Scenario& Scenario::noSeed() {
    seed_.reset();
    return *this;
}

// Extra arguments stay for later runs until clearArgs. They follow the ones run and runWithStdin
// build; runRaw does not add them.
Scenario& Scenario::arg(std::string argument) {
    extra_.push_back(std::move(argument));
    return *this;
}

Scenario& Scenario::clearArgs() {
    extra_.clear();
    return *this;
}

std::vector<std::string> Scenario::environment() const { return childEnvironment(dir_, env_); }

Scenario& Scenario::env(const std::string& name, const std::string& value) {
    env_[name] = value;
    return *this;
}

Scenario& Scenario::asUser(unsigned uid) {
    user_ = uid;
    return *this;
}

Run Scenario::run(std::string_view script) {
    // The number gives each run its own files, run1.script and run1.trace, then run2 and so on.
    // The store path stays the same, so what one run saves the next one finds.
    const int n = ++runs_;
    const std::string scriptPath = dir_ + "/run" + std::to_string(n) + ".script";
    const std::string tracePath = dir_ + "/run" + std::to_string(n) + ".trace";
    writeFile(scriptPath, script);
    std::vector<std::string> args = {"--headless", "--script", scriptPath, "--trace", tracePath, "--store", store_};
    if (seed_) {
        args.push_back("--seed");
        args.push_back(std::to_string(*seed_));
    }
    args.insert(args.end(), extra_.begin(), extra_.end());
    return runProcess(args, {}, tracePath);
}

Run Scenario::runWithStdin(std::string_view script) {
    const int n = ++runs_;
    const std::string tracePath = dir_ + "/run" + std::to_string(n) + ".trace";
    // "-" stands where the script's path would, and the text goes down the child's stdin instead.
    std::vector<std::string> args = {"--headless", "--script", "-", "--trace", tracePath, "--store", store_};
    if (seed_) {
        args.push_back("--seed");
        args.push_back(std::to_string(*seed_));
    }
    args.insert(args.end(), extra_.begin(), extra_.end());
    return runProcess(args, script, tracePath);
}

Run Scenario::runRaw(const std::vector<std::string>& args, std::string_view stdinText) {
    // Counted like the other runs, though it writes no script. The empty trace path makes
    // runProcess skip the trace.
    ++runs_;
    return runProcess(args, stdinText, {});
}

Run Scenario::runProcess(const std::vector<std::string>& args, std::string_view stdinText, const std::string& tracePath) {
    Run run;
    run.directory = dir_;
    const std::string binary = pelagorBinary();
    // Checked up front because with asUser the program started is setpriv, which would start well
    // even if the game were missing. The message goes to stderrText, where a test looks for the
    // game's own errors.
    if (::access(binary.c_str(), X_OK) != 0) {
        run.stderrText = "scenario: " + binary + " is missing; build the `pelagor` target first\n";
        return run;
    }

    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) {
        run.stderrText = std::string("scenario: pipe: ") + std::strerror(errno) + "\n";
        return run;
    }
    test_support::ProcessCommand command;
    command.in = test_support::Stream::descriptor(in.fd[0]);
    command.out = test_support::Stream::descriptor(out.fd[1]);
    command.err = test_support::Stream::descriptor(err.fd[1]);
    std::vector<std::string>& argvStrings = command.args;
    std::string program = binary;
    if (user_) {
        const std::string id = std::to_string(*user_);
        std::error_code ec;
        // mkdtemp makes the folder for its owner alone, so another user could not even enter it.
        // This is done again on each run, as the test writes new files in between; lchown changes
        // a link itself, not its target.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_, ec))
            (void)::lchown(entry.path().c_str(), *user_, *user_);
        if (::chown(dir_.c_str(), *user_, *user_) != 0) {
            run.stderrText = "scenario: cannot hand " + dir_ + " over to user " + id + ": " + std::strerror(errno) + "\n";
            return run;
        }
        program = "/usr/bin/setpriv";
        // For user 1000 the command is setpriv --reuid=1000 --regid=1000 --clear-groups -- and
        // then the game with its arguments. setpriv executes the game in its own place, so the pid
        // waited for below is the game's.
        argvStrings = {program, "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
    }
    argvStrings.push_back(binary);
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    command.env = childEnvironment(dir_, env_);

    // A child that exits without reading all of its stdin must give us EPIPE, not SIGPIPE, so
    // the pipe's signal is ignored here while the run lasts (the child starts with every signal
    // at its default).
    struct sigaction ignorePipe {
    }, previousPipe{};
    ignorePipe.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignorePipe, &previousPipe);
    // Puts the old action back on every way out, the failed start below included.
    struct RestorePipe {
        const struct sigaction& previous;
        ~RestorePipe() { ::sigaction(SIGPIPE, &previous, nullptr); }
    } restorePipe{previousPipe};
    const pid_t pid = test_support::startProcess(command);
    if (pid < 0) {
        run.stderrText = "scenario: cannot start " + program + ": " + std::strerror(errno) + "\n";
        return run;
    }
    // The child has its own copies. An output's write end left open here would keep read from ever
    // reporting the end, and the open read end of stdin would hide that the child had closed it.
    in.closeEnd(0);
    out.closeEnd(1);
    err.closeEnd(1);

    // Feed stdin and drain stdout/stderr together, so neither side blocks on a full pipe.
    std::size_t written = 0;
    // With no input the child sees the end of stdin at once. Otherwise the write must not block:
    // poll reports room for some bytes, not for the whole text, and a blocked write would stop the
    // draining.
    if (stdinText.empty()) in.closeEnd(1);
    else
        ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds());
    char buffer[65536];
    // Runs until both outputs have ended; input still unsent does not keep it going.
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        pollfd fds[3];
        int count = 0;
        if (out.fd[0] >= 0) fds[count++] = {out.fd[0], POLLIN, 0};
        if (err.fd[0] >= 0) fds[count++] = {err.fd[0], POLLIN, 0};
        if (in.fd[1] >= 0) fds[count++] = {in.fd[1], POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // Waits at most a second at a time, then looks at the deadline again. The cap also keeps a
        // long timeout within poll's int.
        const int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(std::min<long long>(left.count(), 1000)));
        // After EINTR the revents are still the zeros set above, so the loop below skips them and
        // poll is tried again.
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < count; ++i) {
            // Any event counts, not just POLLIN: a hangup may come alone, and the read then
            // returns 0 and closes that end.
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in.fd[1]) {
                const ssize_t n = ::write(in.fd[1], stdinText.data() + written, stdinText.size() - written);
                // A write may be partial: if 65536 of 100000 bytes go through, the next one starts
                // there with 34464 left.
                if (n > 0) written += static_cast<std::size_t>(n);
                if (n < 0 && errno != EAGAIN) written = stdinText.size();  // the child closed its stdin
                if (written >= stdinText.size()) in.closeEnd(1);
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (fds[i].fd == out.fd[0] ? run.stdoutText : run.stderrText).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                if (fds[i].fd == out.fd[0]) out.closeEnd(0);
                else
                    err.closeEnd(0);
            }
        }
    }
    // Must come before the wait: a child still reading stdin would otherwise never see its end.
    in.closeEnd(1);

    // A run killed at the deadline gets 128 + 9 = 137 here; timedOut tells it from a child killed
    // by something else.
    if (const int status = test_support::waitProcess(pid); status >= 0) run.exitStatus = status;

    if (!tracePath.empty()) {
        run.traceText = readFile(tracePath);
        run.events = parseTrace(run.traceText, &run.traceErrors);
    }
    return run;
}

std::map<std::string, std::int64_t> Scenario::storeValues() const {
    std::map<std::string, std::int64_t> values;
    // No store file yet means no values. Opened read-only, so looking does not create or change
    // the store.
    if (!std::filesystem::exists(store_)) return values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(store_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // SQLite's text pointer holds until the next step, so the key is copied into the
                // map before that.
                const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                values[key ? key : ""] = sqlite3_column_int64(stmt, 1);
            }
        }
        // Finalizing a null statement does nothing, so a failed prepare needs no branch. The close
        // runs after a failed open too, as SQLite usually hands out a handle even then.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return values;
}

std::optional<std::int64_t> Scenario::storeValue(const std::string& key) const {
    // Reads the table afresh on each call, so it shows what the latest run saved. A stored 0 comes
    // back as 0, a missing key as nullopt.
    const auto values = storeValues();
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// Writes five rows, of which only CCC_Level follows the argument; other rows stay as they are.
// Call it before the run that should find them.
void Scenario::seedProgress(int level) {
    setStoreValue("InitFirst", 1);
    setStoreValue("IsFirstAttttttt", 1);
    setStoreValue("SoundOn", 0);
    setStoreValue("CCC_Bullet1", 15);
    setStoreValue("CCC_Level", level);
}

void Scenario::setStoreValue(const std::string& key, std::int64_t value) {
    sqlite3* db = nullptr;
    // The table is created if need be, so a value can be set before the game has first run.
    bool ok = sqlite3_open_v2(store_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, kCreateSettings, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    // The key is the primary key, so setting it again replaces its row instead of failing.
    ok = ok && sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?, ?)", -1, &stmt, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 2, value);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    // The message is read from the open handle, so this must stay ahead of the close.
    if (!ok) std::fprintf(stderr, "scenario: cannot write '%s' to %s: %s\n", key.c_str(), store_.c_str(), sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}


}  // namespace scenario
