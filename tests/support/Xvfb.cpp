/*
 * Starts an X server as a child process and learns its display number from a pipe; each failed
 * step leaves its reason in problem_, which is what ready() tests.
 */
#include "tests/support/Xvfb.h"

#include <unistd.h>

#include "tests/support/Process.h"

namespace test_support {

std::string installedProgram(const char* name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

Xvfb::Xvfb(int width, int height) {
    const std::string binary = installedProgram("Xvfb");
    if (binary.empty()) {
        problem_ = "no Xvfb (tools/setup.sh installs it)";
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        problem_ = "pipe failed";
        return;
    }
    ProcessCommand command;
    command.args = {binary, "-displayfd", "3", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
                    "-nolisten", "tcp", "-noreset"};
    command.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};  // the server needs nothing of the test's
    command.out = Stream::null();
    command.err = Stream::null();
    // The arguments name descriptor 3, so the child must find the pipe's write end under that
    // number.
    command.keepFd = fds[1];
    pid_ = startProcess(command);
    ::close(fds[1]);
    if (pid_ <= 0) {
        ::close(fds[0]);
        pid_ = -1;
        problem_ = "cannot start " + binary;
        return;
    }
    // Blocks until newline or end of file. With our write end closed, a server that exits early
    // ends the loop; "99\n" gives ":99".
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
        // pid_ stays set here, so the destructor still stops the child.
        problem_ = "Xvfb did not report its display";
        return;
    }
    display_ = ":" + number;
}

// Also runs from the destructor, with pid_ at -1 if nothing started.
void Xvfb::stop() { stopProcess(pid_, SIGTERM); }

}  // namespace test_support
