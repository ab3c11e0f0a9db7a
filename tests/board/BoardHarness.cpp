/*
 * Gives the board's tests real processes to talk to: a throwaway PostgreSQL server and a
 * pelagor-board child. Both classes start their process in the constructor and stop it in the
 * destructor, so a test keeps the object for as long as it needs the process. PostgreSQL is driven
 * through initdb and pg_ctl, under uid 65534 when the tests run as root, while the board is
 * started directly and its output read until it announces its port. When a process does not come
 * up, the text it left behind is kept for the test to print.
 */
#include "BoardHarness.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/Process.h"

namespace board_test {
namespace {

// A loopback port nobody listens on right now.
int freePort() {
    // Binding to port 0 makes the kernel pick an unused port, and getsockname reads back which.
    // The socket is closed before returning, so another process may still take the port. A failed
    // bind or getsockname gives 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

std::string postgresBinaries() {
    std::error_code ec;
    // With the error_code overload a missing directory is an empty range, not an exception, so a
    // machine without PostgreSQL gets the empty string.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::filesystem::path bin = entry.path() / "bin";
        if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl")) return bin.string();
    }
    return {};
}

// As uid 65534 when we are root (setpriv), as ourselves otherwise.
std::vector<std::string> unprivileged(std::vector<std::string> argv) {
    if (::geteuid() != 0) return argv;
    // setpriv changes the ids and then executes the rest of its arguments, so the command must
    // come after the options: {"initdb", "-D"} ends up behind "--clear-groups".
    std::vector<std::string> out = {"/usr/bin/setpriv", "--reuid", "65534", "--regid", "65534", "--clear-groups"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

}  // namespace

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string fixture(const std::string& name) { return readFile(std::string(PELAGOR_BOARD_TEST_DATA) + "/" + name); }

int runCommand(const std::vector<std::string>& argv, const std::string& log) {
    test_support::ProcessCommand command;
    command.args = argv;
    command.env = std::vector<std::string>{"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "TZ=UTC"};
    if (!log.empty()) {
        command.out = test_support::Stream::append(log);
        command.err = test_support::Stream::descriptor(STDOUT_FILENO);
    }
    command.directory = "/";  // a folder an unprivileged child may stand in
    const int status = test_support::waitProcess(test_support::startProcess(command));
    // Statuses from 128 up are folded into -1: 1 stays 1, 137 becomes -1.
    return status < 128 ? status : -1;
}

PostgresCluster::PostgresCluster(const std::string& folder) : folder_(folder), binaries_(postgresBinaries()) {
    if (binaries_.empty()) {
        why_ = "Debian's postgresql is not installed (no /usr/lib/postgresql/*/bin/initdb)";
        return;
    }
    const std::string data = folder_ + "/pg", socket = folder_ + "/pgsock", log = folder_ + "/pg.log";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(socket);
    // uid 65534 must reach the cluster's folders through the test's own.
    ::chmod(std::filesystem::path(folder_).parent_path().c_str(), 0755);
    ::chmod(folder_.c_str(), 0755);
    // initdb and the server run as uid 65534 here, so that user must own the data and socket
    // folders. PostgreSQL also rejects a data directory open to others, hence 0700. The log is
    // created beforehand because pg_ctl's -l opens it as the lowered user.
    if (::geteuid() == 0) {
        for (const std::string& p : {data, socket}) ::chown(p.c_str(), 65534, 65534);
        ::chmod(data.c_str(), 0700);
        writeFile(log, "");
        ::chown(log.c_str(), 65534, 65534);
    }
    if (runCommand(unprivileged({binaries_ + "/initdb", "-D", data, "-U", "board", "--auth=trust", "-E", "UTF8",
                                 "--no-sync", "--no-instructions"}),
                   log) != 0) {
        why_ = "initdb failed: " + readFile(log);
        return;
    }
    // The port is released before the server binds it, so a start can lose it to another process;
    // a new attempt draws a new port.
    for (int attempt = 0; attempt < 3 && !started_; ++attempt) {
        const int port = freePort();
        // The cluster is thrown away with its folder, so durability is traded for speed. Below, -w
        // makes pg_ctl wait until the server is ready, so uri_ is set for a server that accepts
        // connections.
        const std::string settings = "-k " + socket + " -c listen_addresses=127.0.0.1 -p " + std::to_string(port) +
                                     " -c fsync=off -c synchronous_commit=off -c max_connections=300";
        started_ = runCommand(unprivileged({binaries_ + "/pg_ctl", "-D", data, "-o", settings, "-l", log, "-w", "-t",
                                            "120", "start"}),
                              log) == 0;
        if (started_) uri_ = "postgresql://board@127.0.0.1:" + std::to_string(port) + "/postgres";
    }
    if (!started_) why_ = "pg_ctl start failed: " + readFile(log);
}

PostgresCluster::~PostgresCluster() {
    // An immediate stop skips the shutdown checkpoint, which discarded data does not need; -w
    // waits for the end, before the folder can be removed.
    if (started_)
        runCommand(unprivileged({binaries_ + "/pg_ctl", "-D", folder_ + "/pg", "-m", "immediate", "-w", "stop"}),
                   folder_ + "/pg.log");
}

BoardProcess::BoardProcess(const std::string& folder, std::vector<std::string> args) {
    std::vector<std::string> argv = {std::string(PELAGOR_BINARY_DIR) + "/pelagor-board", "--listen", "127.0.0.1:0",
                                     "--game", std::string(PELAGOR_BINARY_DIR) + "/pelagor", "--scratch", folder};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + folder, "TMPDIR=" + folder, "LANG=C.UTF-8",
                                    "TZ=UTC", std::string("PELAGOR_ASSETS=") + PELAGOR_ASSET_DIR};
    ::chmod(folder.c_str(), 0755);  // the game runs as uid 65534 in a folder made in here
    int out[2];
    // Without a pipe nothing is started: pid_ stays -1 and port_ 0, so started() is false and the
    // destructor does nothing.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    const std::string log = folder + "/board.log";
    log_ = log;
    test_support::ProcessCommand command;
    command.args = argv;
    command.env = env;
    command.out = test_support::Stream::descriptor(out[1]);
    command.err = test_support::Stream::append(log);
    // The parent's copy of the write end is closed right after this. Kept open, it would hide the
    // end of file when the board exits early, and the loop would wait out its 60 seconds.
    pid_ = test_support::startProcess(command);
    ::close(out[1]);
    // Wait (generously) for the line that names the port.
    const std::regex listening(R"(listening on https?://127\.0\.0\.1:(\d+))");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::smatch match;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Waking at least every half second lets the loop check its deadline while the board is
        // silent.
        if (::poll(&p, 1, 500) <= 0) continue;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output_.append(buffer, static_cast<std::size_t>(n));
        if (std::regex_search(output_, match, listening)) {
            port_ = std::stoi(match[1].str());
            break;
        }
    }
    ::close(out[0]);
    if (!port_) output_ += readFile(log);
}

BoardProcess::~BoardProcess() {
    // The guard matters: kill with pid -1 would signal every process this user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    test_support::waitProcessFor(pid_, 30);  // killed if it has not ended by then
}

std::string BoardProcess::log() const { return readFile(log_); }

std::unique_ptr<httplib::Client> BoardProcess::client() const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
    c->set_connection_timeout(10, 0);
    // The board answers a submission with the outcome of its verification, so reading gets far
    // more time than connecting or writing.
    c->set_read_timeout(180, 0);
    c->set_write_timeout(30, 0);
    return c;
}

}  // namespace board_test
