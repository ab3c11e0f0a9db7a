#pragma once
// Child processes for tests: the one way the tests start a program (the game, Xvfb, xdotool,
// openbox, ...) and wait for it. Header only, so every test folder can use it whatever it links.
//
//     test_support::ProcessCommand command;
//     command.args = {scenario::pelagorBinary(), "--headless", "--script", script};
//     command.env = environment;                             // else this process's own
//     command.err = test_support::Stream::file(errPath);
//     const pid_t pid = test_support::startProcess(command);   // -1 when it could not start
//     const int status = test_support::waitProcess(pid);      // 128 + N when signal N ended it
//
// Whatever the test holds stays out of the child: every descriptor above 2 is closed in it
// (but `keepFd`), its signal mask is empty and every signal has its default action, so a test
// that ignores SIGPIPE or blocks a signal does not hand that on. Standard input is /dev/null
// unless the command says otherwise; standard output and error are the test's own.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

// Where one of the child's standard streams goes.
struct Stream {
    enum class Kind {
        Inherit,
        Null,
        Truncate,
        Append,
        Descriptor,
    };
    Kind kind = Kind::Inherit;
    std::string path;  // Truncate, Append: the file, made when missing (0644)
    int fd = -1;       // Descriptor: one of the test's, duplicated onto the stream

    static Stream inherit() { return {}; }
    static Stream null() { return {Kind::Null, {}, -1}; }
    static Stream file(const std::string& path) { return {Kind::Truncate, path, -1}; }
    static Stream append(const std::string& path) { return {Kind::Append, path, -1}; }
    static Stream descriptor(int fd) { return {Kind::Descriptor, {}, fd}; }
};

struct ProcessCommand {
    std::vector<std::string> args;                // args[0]: a path, or a name looked up on PATH
    std::optional<std::vector<std::string>> env;  // "NAME=value" each; unset: this process's own
    Stream in = Stream::null();
    Stream out = Stream::inherit();
    Stream err = Stream::inherit();
    int keepFd = -1;        // one more descriptor the child keeps, as its descriptor 3 (Xvfb's -displayfd 3)
    std::string directory;  // where the child starts; empty: the test's own working folder
};

namespace process_detail {

inline void addStream(posix_spawn_file_actions_t& actions, const Stream& stream, int target) {
    switch (stream.kind) {
        case Stream::Kind::Inherit:
            break;
        case Stream::Kind::Null:
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
            break;
        case Stream::Kind::Truncate:
            posix_spawn_file_actions_addopen(&actions, target, stream.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            break;
        case Stream::Kind::Append:
            posix_spawn_file_actions_addopen(&actions, target, stream.path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            break;
        case Stream::Kind::Descriptor:
            posix_spawn_file_actions_adddup2(&actions, stream.fd, target);
            break;
    }
}

inline int statusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

}  // namespace process_detail

// Starts the program; its pid, or -1 with errno set when it could not start.
inline pid_t startProcess(const ProcessCommand& command) {
    if (command.args.empty()) {
        errno = EINVAL;
        return -1;
    }
    std::vector<std::string> argText = command.args;
    std::vector<char*> argv;
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    std::vector<char*> envp;
    if (command.env) {
        envText = *command.env;
        for (std::string& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    process_detail::addStream(actions, command.in, STDIN_FILENO);
    process_detail::addStream(actions, command.out, STDOUT_FILENO);
    process_detail::addStream(actions, command.err, STDERR_FILENO);
    if (command.keepFd >= 0) {
        // Moved to 3, so that closing everything above keeps it.
        posix_spawn_file_actions_adddup2(&actions, command.keepFd, 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    } else {
        // A child that kept ctest's output pipe or a test's log open would hold the run up
        // after the test has ended.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }
    if (!command.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.directory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    char** childEnv = command.env ? envp.data() : environ;
    const bool named = argText[0].find('/') == std::string::npos;
    const int failed = named ? ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), childEnv)
                             : ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), childEnv);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        errno = failed;
        return -1;
    }
    return pid;
}

// Waits for the child to end: its exit status, 128 + N when signal N ended it, -1 when `pid`
// is not a child of this process.
inline int waitProcess(pid_t pid) {
    if (pid <= 0) return -1;
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0)
        if (errno != EINTR) return -1;
    return process_detail::statusOf(raw);
}

// True, with `status` as waitProcess gives it, once the child has ended; never waits.
inline bool processEnded(pid_t pid, int& status) {
    int raw = 0;
    const pid_t done = ::waitpid(pid, &raw, WNOHANG);
    if (done == 0) return false;
    status = done == pid ? process_detail::statusOf(raw) : -1;
    return true;
}

// Waits at most `timeoutSeconds`: as waitProcess, but a child still running then is killed and
// -1 returned, told apart from a child a signal ended.
inline int waitProcessFor(pid_t pid, double timeoutSeconds) {
    if (pid <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (int status = -1;;) {
        if (processEnded(pid, status)) return status;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            waitProcess(pid);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Sends `signal` to the child and waits for it to end; `pid` becomes -1. Nothing when it is
// not running.
inline void stopProcess(pid_t& pid, int signal = SIGTERM) {
    if (pid <= 0) return;
    ::kill(pid, signal);
    waitProcess(pid);
    pid = -1;
}

}  // namespace test_support
