// An X server of one test's own: see XServer.h.

#include "tests/desktop/XServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

// Xlib last: its macros clash with names in the headers above.
#include <SDL_syswm.h>

extern char** environ;

namespace desktop_test {

namespace {

// `keepFd`: one more descriptor the child keeps (Xvfb's -displayfd).
pid_t spawn(const std::vector<std::string>& args, int outFd, int errFd, int keepFd = -1) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing of ours leaks into the servers: a server that kept ctest's output pipe or log
    // open would hold the test run up after the test has ended.
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    else posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (keepFd >= 0) {
        // Moved to 3 so that closing everything above keeps it.
        posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    } else {
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, copy[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

}  // namespace

XServer::XServer(int width, int height, bool windowManager) {
    const std::string home = scratch_.path();
    std::filesystem::create_directories(home + "/runtime");
    ::chmod((home + "/runtime").c_str(), 0700);
    if (!start(width, height)) return;
    env_->set("HOME", home);
    env_->set("XDG_DATA_HOME", home + "/data");
    env_->set("XDG_CONFIG_HOME", home + "/config");
    env_->set("XDG_CACHE_HOME", home + "/cache");
    env_->set("XDG_RUNTIME_DIR", home + "/runtime");
    env_->set("SDL_VIDEODRIVER", "x11");
    env_->set("SDL_AUDIODRIVER", "dummy");
    env_->set("SDL_RENDERER_PRESENTVSYNC", "0");
    // The software renderer straight into the X window: no GL emulated on the CPU (far slower
    // here, and its libraries would come and go with SDL).
    env_->set("SDL_RENDER_DRIVER", "software");
    env_->set("SDL_FRAMEBUFFER_ACCELERATION", "0");
    env_->set("LANG", "C.UTF-8");
    env_->set("TZ", "UTC");
    env_->unset("WAYLAND_DISPLAY");
    env_->unset("PELAGOR_ASSETS");
    if (windowManager && !startWindowManager()) return;
}

bool XServer::start(int width, int height) {
    int fds[2];
    if (::pipe(fds) != 0) {
        problem_ = "pipe failed";
        return false;
    }
    const std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0",
                                           std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"};
    xvfb_ = spawn(args, -1, -1, fds[1]);
    ::close(fds[1]);
    if (xvfb_ <= 0) {
        ::close(fds[0]);
        problem_ = "cannot start Xvfb (install xvfb: tools/setup.sh)";
        return false;
    }
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
        problem_ = "Xvfb did not report its display";
        return false;
    }
    env_ = std::make_unique<test_support::ScopedEnv>();
    env_->set("DISPLAY", ":" + number);
    return true;
}

bool XServer::startWindowManager() {
    wm_ = spawn({"openbox", "--sm-disable"}, -1, -1);
    if (wm_ <= 0) {
        problem_ = "cannot start openbox (tools/setup.sh installs it)";
        return false;
    }
    // Openbox announces itself early in its start; its theme comes last, and a window mapped
    // before that may never be managed.
    for (int i = 0; i < 250; ++i) {
        std::string root;
        if (windowManagerRuns() && run({"xprop", "-root", "_OB_THEME"}, &root) == 0 && root.find(" = ") != std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    problem_ = "openbox did not start";
    return false;
}

XServer::~XServer() {
    // SDL's connection goes first: a display that vanishes under Xlib ends the process.
    SDL_Quit();
    stop(wm_);
    stop(xvfb_);
    env_.reset();
}

int XServer::run(const std::vector<std::string>& args, std::string* out) const {
    const std::string outFile = scratch_.file("tool.out");
    const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = spawn(args, fd, -1);
    if (fd >= 0) ::close(fd);
    if (pid <= 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out) *out = sdl_test::readFile(outFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool XServer::xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return run(all) == 0;
}

bool XServer::capture(sdl_test::Picture& picture, const std::string& name, unsigned long window) const {
    const std::string file = scratch_.file(name);
    const std::string target = window ? std::to_string(window) : std::string("root");
    if (run({"import", "-window", target, file}) != 0) return false;
    keepShot(file, name);
    std::string error;
    return picture.load(file, error);
}

bool XServer::windowManagerRuns() const {
    std::string out;
    if (run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &out) != 0) return false;
    return out.find("window id") != std::string::npos;
}

bool mustNotSkip() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

unsigned long x11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

void keepShot(const std::string& file, const std::string& name) {
    const char* keep = std::getenv("PELAGOR_KEEP_SHOTS");
    if (!keep || !*keep) return;
    std::error_code ec;
    std::filesystem::create_directories(keep, ec);
    std::filesystem::copy_file(file, std::filesystem::path(keep) / name, std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace desktop_test
