#pragma once
// The board's HTTP API (docs/LEADERBOARD.md), on cpp-httplib. Answers JSON; every error is
// {"error": CODE, "message": TEXT} with its HTTP status.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "board/RateLimiter.h"
#include "board/Storage.h"
#include "board/Verifier.h"

namespace httplib {
class Server;
}

namespace board {

struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = 8470;        // 0: any free port
    std::string cert, key;  // both or neither: HTTPS
    std::size_t maxBody = 8u << 20;
    double ratePerToken = 30;     // requests a minute, per token (seeds and sessions)
    double ratePerAddress = 120;  // requests a minute, per client address (every request)
    std::int64_t seedSeconds = 24 * 3600;
    int threads = 64;
    int verifiers = 4;  // replays played at once; more wait their turn
};

class Server {
public:
    Server(ServerSettings settings, std::unique_ptr<Storage> storage, std::unique_ptr<Verifier> verifier);
    ~Server();
    // Binds the address; false with `error` when it cannot. Then port() is the port bound.
    bool bind(std::string& error);
    int port() const { return port_; }
    bool secure() const { return !settings_.cert.empty(); }
    void run();  // serves until stop()
    void stop();

private:
    void routes();
    void answerSession(const std::string& body, std::int64_t playerId, struct Reply& reply);
    ServerSettings settings_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<Verifier> verifier_;
    std::unique_ptr<httplib::Server> http_;
    RateLimiter perToken_, perAddress_;
    std::mutex verifyMutex_;
    std::condition_variable verifyFree_;
    int verifying_ = 0;
    int port_ = 0;
    int listenSocket_ = -1;
};

}  // namespace board
