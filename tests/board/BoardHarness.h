#pragma once
// What the board's tests stand on: a fresh temporary folder each, a real PostgreSQL server
// of Debian's package started in one (as uid 65534 when the tests run as root: PostgreSQL
// will not run as root), and a real pelagor-board process on a free loopback port.

#include <httplib.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace board_test {

using test_support::TempDir;

using test_support::readFile;
void writeFile(const std::string& path, const std::string& text);
// A replay the real game recorded in a window session (tests/board/data/NAME).
std::string fixture(const std::string& name);
// Runs argv to its end (stdout and stderr to `log` when given); its exit status, or -1.
int runCommand(const std::vector<std::string>& argv, const std::string& log = "");

// A PostgreSQL server on 127.0.0.1 and a unix socket, both inside `folder`, for the life of
// the object. available() is false (with why()) when Debian's postgresql is not installed.
class PostgresCluster {
public:
    explicit PostgresCluster(const std::string& folder);
    ~PostgresCluster();
    bool available() const { return !uri_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& uri() const { return uri_; }

private:
    std::string folder_, binaries_, uri_, why_;
    bool started_ = false;
};

// A pelagor-board process, started with `args` (plus --listen 127.0.0.1:0 and the game of this
// build) and stopped with SIGTERM when the object goes.
class BoardProcess {
public:
    BoardProcess(const std::string& folder, std::vector<std::string> args);
    ~BoardProcess();
    bool started() const { return port_ > 0; }
    const std::string& output() const { return output_; }
    std::string log() const;  // what it wrote to its standard error so far
    int port() const { return port_; }
    std::unique_ptr<httplib::Client> client() const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string output_, log_;
};

}  // namespace board_test
