// An X server of one test's own: see XServer.h.

#include "tests/desktop/XServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/Process.h"
#include "tests/support/ToolCheck.h"

// Xlib last: its macros clash with names in the headers above.
#include <SDL_syswm.h>

namespace desktop_test {

namespace {

// A tool on the display: its output to `outFd` (else thrown away), its errors thrown away.
pid_t spawn(const std::vector<std::string>& args, int outFd = -1) {
    test_support::ProcessCommand command;
    command.args = args;
    command.out = outFd >= 0 ? test_support::Stream::descriptor(outFd) : test_support::Stream::null();
    command.err = test_support::Stream::null();
    return test_support::startProcess(command);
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
    xvfb_ = std::make_unique<test_support::Xvfb>(width, height);
    if (!xvfb_->ready()) {
        problem_ = xvfb_->problem();
        return false;
    }
    env_ = std::make_unique<test_support::ScopedEnv>();
    env_->set("DISPLAY", xvfb_->display());
    return true;
}

bool XServer::startWindowManager() {
    wm_ = spawn({"openbox", "--sm-disable"});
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
    test_support::stopProcess(wm_);
    xvfb_.reset();
    env_.reset();
}

int XServer::run(const std::vector<std::string>& args, std::string* out) const {
    const std::string outFile = scratch_.file("tool.out");
    const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = spawn(args, fd);
    if (fd >= 0) ::close(fd);
    if (pid <= 0) return -1;
    const int status = test_support::waitProcess(pid);
    if (out) *out = sdl_test::readFile(outFile);
    return status < 128 ? status : -1;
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

bool mustNotSkip() { return test_support::toolsRequired(); }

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
