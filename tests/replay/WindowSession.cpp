// A real window session and its replay: see WindowSession.h.

#include "tests/replay/WindowSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/Xvfb.h"

namespace replay_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using scenario::readFile;

// Looks in three fixed folders, not along PATH, and gives the full path of the first executable
// match, since posix_spawn in `spawn` does no PATH search. Empty when there is none.
std::string findProgram(const char* name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// Polls with WNOHANG, because waitpid has no timeout of its own. The child is checked before the
// clock, so one that has already ended gives its real status even at the deadline. A normal exit
// gives its code and a signal gives 128 + N. A child still running past the deadline is killed and
// reaped here, and gives 137 (128 + 9).
int waitChild(pid_t pid, double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return -1;
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return 128 + SIGKILL;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

// Does not throw for a missing tool or display: it leaves the reason in `problem_`, and `start`
// then refuses to run. `env_` is filled last, because it needs both the folder and the display
// name.
WindowSession::WindowSession() {
    std::string pattern = (fs::temp_directory_path() / "pelagor-session-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        problem_ = "cannot make a temporary folder";
        return;
    }
    // mkdtemp has written the real name over the X's in `pattern`. `dir_` stays empty if it
    // failed, which tells the destructor that there is nothing to remove.
    dir_ = pattern;
    for (const char* sub : {"/home", "/data", "/config", "/cache", "/run"}) fs::create_directories(dir_ + sub);
    ::chmod((dir_ + "/run").c_str(), 0700);
    if (findProgram("xdotool").empty()) {
        problem_ = "no xdotool (tools/setup.sh installs it)";
        return;
    }
    if (!startXvfb()) return;
    const char* path = std::getenv("PATH");
    // This is the whole environment of the children, not an addition to the inherited one. Of this
    // process's own variables only PATH is passed on, so a user's HOME or XDG folders cannot leak
    // into a session.
    env_ = {"DISPLAY=" + display_,
            "HOME=" + dir_ + "/home",
            "XDG_DATA_HOME=" + dir_ + "/data",
            "XDG_CONFIG_HOME=" + dir_ + "/config",
            "XDG_CACHE_HOME=" + dir_ + "/cache",
            "XDG_RUNTIME_DIR=" + dir_ + "/run",
            "PATH=" + std::string(path ? path : "/usr/bin:/bin"),
            "TZ=UTC",
            "LANG=C.UTF-8",
            "SDL_AUDIODRIVER=dummy",
            "SDL_RENDERER_PRESENTVSYNC=0",  // Xvfb would hold every present to its own 60 Hz
            "LP_NUM_THREADS=1",             // one drawing thread each: five sessions run at once
            "PELAGOR_ASSETS=" PELAGOR_ASSET_DIR};
}

WindowSession::~WindowSession() {
    // The test for a positive pid matters: kill(-1) would signal every process this user may
    // signal.
    if (game_ > 0) {
        ::kill(game_, SIGKILL);
        ::waitpid(game_, nullptr, 0);
    }
    if (padFd_ >= 0) ::close(padFd_);
    // Reset by hand, since members are destroyed only after this body: the X server is released
    // after the game has gone and before the folder is removed.
    xvfb_.reset();
    const char* keep = std::getenv("PELAGOR_KEEP_SCENARIO");
    if (!dir_.empty() && !(keep && std::strcmp(keep, "1") == 0)) {
        // With an error code, a folder that cannot be removed does not throw a filesystem error
        // out of the destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

bool WindowSession::startXvfb() {
    xvfb_ = std::make_unique<test_support::Xvfb>(1280, 1024);
    if (!xvfb_->ready()) {
        problem_ = xvfb_->problem();
        return false;
    }
    display_ = xvfb_->display();
    return true;
}

pid_t WindowSession::spawn(const std::vector<std::string>& args, const std::string& stdoutPath,
                           const std::string& stderrPath) {
    // posix_spawn takes arrays of non-const char* ended by a null. The pointers are taken only
    // once `copy` is complete, as growing it could move the strings, and `copy` must outlive the
    // call.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = env_;
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Output is appended, so a second run with the same path adds to the file. A caller that wants
    // only the new output must remove the file first.
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    // posix_spawn returns an error number and does not set errno, so anything but 0 becomes -1
    // here.
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

bool WindowSession::start(double seconds, const std::vector<std::string>& extra) {
    if (!problem_.empty()) return false;
    const std::string script = dir_ + "/window.script";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the game starts.
    std::ofstream(script) << "wait " << seconds << "\nstate\n";
    const std::string fifo = dir_ + "/pad.fifo";
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        problem_ = "mkfifo failed";
        return false;
    }
    // Read-write, so opening it does not wait for the game's end to open.
    padFd_ = ::open(fifo.c_str(), O_RDWR);
    env_.push_back("PELAGOR_TEST_PAD=" + fifo);
    // Must stay the last entry pushed, because the resize after the spawn drops exactly one. The
    // FIFO's name remains in `env_`.
    env_.push_back("LD_PRELOAD=" PELAGOR_VIRTUAL_PAD);
    std::vector<std::string> args = {PELAGOR_BINARY_DIR "/pelagor", "--window", "1024x768", "--store", storePath(),
                                     "--record", recordPath(), "--trace", tracePath(), "--script", script};
    args.insert(args.end(), extra.begin(), extra.end());
    game_ = spawn(args, dir_ + "/game.out", dir_ + "/game.err");
    env_.resize(env_.size() - 1);  // xdotool and the replay run without the pad
    if (game_ < 0) {
        problem_ = "cannot start pelagor";
        return false;
    }
    // The window, by its class, once it is mapped.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        const std::string out = dir_ + "/search.out";
        // `spawn` appends, so without this an earlier attempt's output would still be there.
        fs::remove(out);
        const pid_t pid = spawn({findProgram("xdotool"), "search", "--onlyvisible", "--class", "^pelagor$"}, out, "/dev/null");
        waitChild(pid, 5);
        std::istringstream ids(readFile(out));
        // The output decides, not xdotool's exit status: no match leaves nothing to read and the
        // loop tries again. If several windows match, the first id is taken.
        if (ids >> window_) break;
        sleep(0.1);
    }
    if (window_.empty()) {
        // The game may still be running at this point; `game_` keeps its pid, so the destructor
        // ends it.
        problem_ = "the game's window did not show: " + readFile(dir_ + "/game.err");
        return false;
    }
    // `key` names no window, so its key presses go to whichever window has the focus.
    xdo({"windowfocus", "--sync", window_});
    return true;
}

int WindowSession::wait(double timeoutSeconds) {
    // The game may already have been reaped, by `waitFor` or an earlier call; the status kept then
    // is returned, as a pid can be waited for only once.
    if (game_ < 0) return gameStatus_;
    gameStatus_ = waitChild(game_, timeoutSeconds);
    game_ = -1;
    return gameStatus_;
}

std::vector<scenario::Event> WindowSession::trace() const { return scenario::parseTrace(readFile(tracePath())); }

// Each poll parses the whole trace from its start, so `match` is called again for events it has
// already turned down.
bool WindowSession::waitFor(const std::function<bool(const scenario::Event&)>& match, double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (Clock::now() < deadline) {
        for (const scenario::Event& e : trace())
            if (match(e)) return true;
        // Notices the game's end without blocking, and stores the status in the same form as
        // `waitChild`, for a later `wait` to return.
        if (game_ > 0 && ::waitpid(game_, &gameStatus_, WNOHANG) == game_) {
            gameStatus_ = WIFEXITED(gameStatus_) ? WEXITSTATUS(gameStatus_) : 128 + WTERMSIG(gameStatus_);
            game_ = -1;
        }
        if (game_ < 0) return false;
        sleep(0.05);
    }
    return false;
}

bool WindowSession::waitForScene(const std::string& screen, double timeoutSeconds) {
    // A screen entered again counts only after the scenes seen so far.
    const std::size_t seen = [&] {
        std::size_t n = 0;
        for (const scenario::Event& e : trace())
            if (e.kind == "scene" && e["screen"].str() == screen) ++n;
        return n;
    }();
    return waitFor(
        [&, count = std::size_t{0}](const scenario::Event& e) mutable {
            if (e.kind != "scene" || e["screen"].str() != screen) return false;
            return ++count > seen;
        },
        timeoutSeconds);
}

void WindowSession::kill() {
    if (game_ <= 0) return;
    ::kill(game_, SIGKILL);
    ::waitpid(game_, nullptr, 0);
    // Once reaped, the pid may be given to another process, so it must not be signalled again.
    game_ = -1;
}

int WindowSession::xdo(const std::vector<std::string>& args) {
    std::vector<std::string> all = {findProgram("xdotool")};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = spawn(all, "/dev/null", dir_ + "/xdotool.err");
    // -1 means that xdotool could not be started; one that hangs is killed after 10 s and gives
    // 137.
    return pid < 0 ? -1 : waitChild(pid, 10);
}

void WindowSession::click(int x, int y, int button) {
    // Move and click are chained in one xdotool run, so the pointer is in place before the button
    // goes down.
    xdo({"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", std::to_string(button)});
}

void WindowSession::key(const std::string& name) { xdo({"key", name}); }

// Press and release are separate xdotool runs, so the key is down for `seconds` plus the time
// these take.
void WindowSession::holdKey(const std::string& name, double seconds) {
    xdo({"keydown", name});
    sleep(seconds);
    xdo({"keyup", name});
}

// The `--` ends the options, so that a negative offset such as -5 is not read as one.
void WindowSession::mouseBy(int dx, int dy) { xdo({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)}); }

void WindowSession::focusAway(double seconds) {
    xdo({"windowunmap", "--sync", window_});
    sleep(seconds);
    xdo({"windowmap", "--sync", window_});
    // Mapping a window does not give it back the X focus, so it is set again for the keys that
    // follow.
    xdo({"windowfocus", "--sync", window_});
}

void WindowSession::pad(const std::string& command) {
    if (padFd_ < 0) return;
    // The newline ends the command for `readLine` in VirtualPad.cpp, which holds back text until
    // it sees one.
    const std::string line = command + "\n";
    [[maybe_unused]] const ssize_t n = ::write(padFd_, line.data(), line.size());
}

void WindowSession::sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// ---- Comparing ----------------------------------------------------------------------------------

std::vector<std::string> comparableLines(const std::string& traceText, const std::string& upTo) {
    std::vector<std::string> lines;
    std::istringstream in(traceText);
    std::string line;
    while (std::getline(in, line)) {
        // Comes before the filter below, so `upTo` may also name a line that would be dropped.
        if (!upTo.empty() && line.find(upTo) != std::string::npos) break;
        if (line.find("\"text\":\"window: ") != std::string::npos || line.find("\"text\":\"input: ") != std::string::npos)
            continue;
        const std::size_t mid = line.find("\"text\":\"mID: ");
        if (mid != std::string::npos) {
            const std::size_t from = mid + std::strlen("\"text\":\"mID: ");
            const std::size_t to = line.find('"', from);
            // Masks everything up to the closing quote: "mID: 7" and "mID: 12" both become "mID:
            // *" and compare equal. The rest of the line still counts.
            line.replace(from, to - from, 1, '*');
        }
        lines.push_back(line);
    }
    return lines;
}

// Goes through the scenario runner, not a window session. The trace is left in the file at
// `tracePath` for the caller to read; only stderr comes back as text.
int replay(const std::string& recording, const std::string& tracePath, std::string& stderrText) {
    scenario::Scenario runner;
    const scenario::Run run = runner.runRaw({"--replay", recording, "--trace", tracePath});
    stderrText = run.stderrText;
    return run.exitStatus;
}

std::string firstDifference(const std::vector<std::string>& session, const std::vector<std::string>& replayed) {
    const std::size_t n = std::min(session.size(), replayed.size());
    std::size_t i = 0;
    while (i < n && session[i] == replayed[i]) ++i;
    if (i == n && session.size() == replayed.size()) return {};
    std::ostringstream out;
    out << "the traces part at comparable line " << i + 1 << " (session " << session.size() << " lines, replay "
        << replayed.size() << ")\n";
    // Up to two shared lines before the difference. The test keeps the unsigned i - 2 from
    // wrapping when the difference is in the first or second line.
    for (std::size_t j = i >= 2 ? i - 2 : 0; j < i; ++j) out << "  both:    " << session[j] << "\n";
    out << "  session: " << (i < session.size() ? session[i] : "(ends)") << "\n";
    out << "  replay:  " << (i < replayed.size() ? replayed[i] : "(ends)") << "\n";
    return out.str();
}

}  // namespace replay_test
