#pragma once
// An X server of the test's own: Xvfb on a free display number (it reports the number it took
// through -displayfd), one screen of the asked size at 24 bits, no TCP, nothing of the test's
// environment, its output thrown away. Stopped (SIGTERM, then waited for) with the object.
//
//     test_support::Xvfb x(1280, 1024);
//     if (!x.ready()) PELAGOR_SKIP_WITHOUT_TOOL(x.problem());
//     env.set("DISPLAY", x.display());
//
// Whoever talks to it through Xlib (SDL) lets go of it before it stops: a display that vanishes
// under Xlib ends the process.

#include <sys/types.h>

#include <string>

namespace test_support {

class Xvfb {
public:
    Xvfb(int width, int height);
    ~Xvfb() { stop(); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool ready() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }  // why it did not start
    const std::string& display() const { return display_; }  // ":N"
    void stop();

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string problem_;
};

// The program's path when it is installed in /usr/bin, /usr/local/bin or /bin; else "".
std::string installedProgram(const char* name);

}  // namespace test_support
