// pelagor-board: the online board's server. Parses the command line, opens the storage, and
// serves until SIGINT or SIGTERM.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "board/BoardOptions.h"
#include "board/PostgresStorage.h"
#include "board/Server.h"
#include "board/SqliteStorage.h"

namespace {

// Resolves a name against the folder of the running binary through Linux's /proc/self/exe link, so
// the result does not depend on the working folder. When the link cannot be read, the bare name
// comes back.
std::string besideThisProgram(const char* name) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return name;
    return (self.parent_path() / name).string();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    board::BoardOptions options;
    std::string error;
    if (!board::parseBoardOptions(args, options, error)) {
        std::fprintf(stderr, "pelagor-board: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(board::boardUsage().c_str(), stdout);
        return 0;
    }
    // Filled in before the X_OK check, so a derived path is tested just like one given by option.
    if (options.game.empty()) options.game = besideThisProgram("pelagor");
    if (::access(options.game.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "pelagor-board: --game: expected the pelagor executable, '%s' cannot be run\n",
                     options.game.c_str());
        return 2;
    }
    if (options.scratch.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // TMPDIR counts only as an absolute path; unset, empty or relative gives /tmp.
        options.scratch = tmp && *tmp == '/' ? tmp : "/tmp";
    }

    // SIGINT and SIGTERM end the server: a thread waits for them, the others never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask, so it must be set before the storage, the verifier and the
    // server are built. A thread with the signals unblocked could take one with its default
    // action, ending the process without server.stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with EPIPE instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<board::Storage> storage;
    std::string where;
    try {
        if (!options.db.empty()) {
            storage = std::make_unique<board::PostgresStorage>(options.db);
            where = "PostgreSQL";
        } else {
            std::error_code ec;
            std::filesystem::create_directories(options.data, ec);
            if (ec) {
                std::fprintf(stderr, "pelagor-board: --data: cannot make '%s': %s\n", options.data.c_str(),
                             ec.message().c_str());
                return 1;
            }
            where = options.data + "/board.db";
            storage = std::make_unique<board::SqliteStorage>(where);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelagor-board: %s\n", e.what());
        return 1;
    }
    auto verifier = std::make_unique<board::Verifier>(options.game, options.scratch, options.limits);
    // Copied now because the verifier pointer is null once moved into the server.
    const std::string isolation = verifier->isolation();
    board::Server server(options.server, std::move(storage), std::move(verifier));
    if (!server.bind(error)) {
        std::fprintf(stderr, "pelagor-board: %s\n", error.c_str());
        return 1;
    }
    std::printf("pelagor-board: listening on %s://%s:%d\n", server.secure() ? "https" : "http",
                options.server.host.c_str(), server.port());
    std::printf("pelagor-board: storage %s; replays played by %s, each in %s\n", where.c_str(), options.game.c_str(),
                isolation.c_str());
    // Output to a pipe or file is fully buffered, and these lines would otherwise sit unseen while
    // the server runs.
    std::fflush(stdout);

    std::thread waiter([&] {
        int signal = 0;
        // sigwait takes the signal in an ordinary thread, so stop() is free of the limits on
        // signal handlers.
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    server.run();
    if (waiter.joinable()) {
        // run() also returns when listening fails; wake the waiter so it can be joined.
        kill(getpid(), SIGTERM);
        // If the waiter had already taken its signal, the extra SIGTERM stays blocked and pending
        // here. Destroying an unjoined thread would call std::terminate.
        waiter.join();
    }
    return 0;
}
