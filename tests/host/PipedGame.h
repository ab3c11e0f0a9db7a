#pragma once
// The built game as a process whose trace (`--trace -`) comes through a small pipe the test
// reads: the game runs while the test reads, and stops at its next trace line once the test
// stops reading. A script that writes a burst of `state` lines at a point (`pauseHere()`)
// makes the game wait exactly there, within that frame, for as long as the test needs: to
// start a second game, change the store, send a signal, kill it.
//
//     PipedGame game(scenario, {"--headless", "--script", script, "--trace", "-", ...});
//     ASSERT_TRUE(game.readUntil("\"kind\":\"state\""));   // the game now waits at the burst
//     ... the test acts ...
//     game.drain();                                        // the rest of the trace
//     EXPECT_EQ(game.wait(), 0);

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/Scenario.h"

namespace host_test {

class PipedGame {
public:
    // Enough `state` lines, in one frame, to fill the pipe many times over.
    static std::string pauseHere() {
        std::string burst;
        for (int i = 0; i < 40; ++i) burst += "state\n";
        return burst;
    }

    PipedGame(const scenario::Scenario& game, const std::vector<std::string>& args) {
        errPath_ = game.directory() + "/piped-" + std::to_string(++count()) + ".stderr";
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        ::fcntl(fds[0], F_SETPIPE_SZ, 4096);
        test_support::ProcessCommand command;
        command.args = {scenario::pelagorBinary()};
        command.args.insert(command.args.end(), args.begin(), args.end());
        command.env = game.environment();
        command.out = test_support::Stream::descriptor(fds[1]);
        command.err = test_support::Stream::file(errPath_);
        pid_ = test_support::startProcess(command);
        ::close(fds[1]);
        read_ = fds[0];
    }
    ~PipedGame() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (read_ >= 0) ::close(read_);
    }
    PipedGame(const PipedGame&) = delete;
    PipedGame& operator=(const PipedGame&) = delete;

    pid_t pid() const { return pid_; }

    // Reads until a line containing `text` has come (true), or the trace ends or a generous
    // deadline passes (false).
    bool readUntil(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            for (std::size_t at; (at = pending_.find('\n')) != std::string::npos;) {
                lines_.push_back(pending_.substr(0, at));
                pending_.erase(0, at + 1);
                if (lines_.back().find(text) != std::string::npos) return true;
            }
            if (!readSome(deadline)) return false;
        }
    }
    // Reads the rest of the trace.
    void drain() { readUntil(std::string(1, '\0')); }
    const std::vector<std::string>& lines() const { return lines_; }
    std::string traceText() const {
        std::string text;
        for (const std::string& line : lines_) text += line + "\n";
        return text + pending_;
    }
    std::string stderrText() const { return scenario::readFile(errPath_); }

    // True, with the exit status, once the game has ended; does not wait.
    bool hasEnded(int& status) {
        if (pid_ > 0) {
            if (!test_support::processEnded(pid_, status_)) return false;
            pid_ = -1;
        }
        status = status_;
        return true;
    }
    // The exit status (128 + N when killed by signal N); waits for the game to end.
    int wait() {
        if (pid_ <= 0) return status_;
        status_ = test_support::waitProcess(pid_);
        pid_ = -1;
        return status_;
    }

private:
    static int& count() {
        static int n = 0;
        return n;
    }
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        if (read_ < 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{read_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) return true;
        if (ready <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(read_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) return true;
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int read_ = -1;
    int status_ = -1;
    std::string errPath_, pending_;
    std::vector<std::string> lines_;
};

}  // namespace host_test
