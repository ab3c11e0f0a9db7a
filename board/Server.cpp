/*
 * Serves the board's HTTP API as JSON, over TLS when it is set up for that. The constructor builds
 * the httplib server and registers the routes; bind() must succeed before run(), which then blocks
 * until stop(). A request passes the address limit, then on the routes that need a player the
 * token check and token limit, before it reaches the storage. Submitted replays go through
 * answerSession(), which inspects them, has them verified, and settles the seed. Handlers run on
 * pool threads at the same time and share the storage, the verifier, the two limiters and the
 * count of running verifications.
 */
#include "board/Server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "board/Crypto.h"
#include "board/Names.h"

namespace board {

using nlohmann::json;

// What a handler wants to answer, before send() writes it out. It stands outside the unnamed
// namespace because a member function of Server takes it. `retryAfter` is in seconds, and 0 leaves
// the header out.
struct Reply {
    int status = 200;
    json body;
    int retryAfter = 0;
};

namespace {

std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Reply error(int status, const char* code, std::string message) {
    return Reply{status, json{{"error", code}, {"message", std::move(message)}}, 0};
}

void send(httplib::Response& res, const Reply& reply) {
    res.status = reply.status;
    if (reply.retryAfter > 0) res.set_header("Retry-After", std::to_string(reply.retryAfter));
    res.set_header("Cache-Control", "no-store");
    // With the `replace` handler, bytes that are not valid UTF-8 become U+FFFD; the default would
    // throw while the answer is being written.
    res.set_content(reply.body.dump(-1, ' ', false, json::error_handler_t::replace) + "\n", "application/json");
}

json entryJson(const Entry& e) { return json{{"rank", e.rank}, {"name", e.name}, {"total", e.total}}; }

// A whole decimal number in [low, high] from the query, or `fallback` when it is absent.
std::optional<std::int64_t> queryNumber(const httplib::Request& req, const char* name, std::int64_t fallback,
                                        std::int64_t low, std::int64_t high) {
    // An absent parameter gives the fallback, while nullopt is kept for one that is present but
    // bad, so callers can answer 400 to it.
    if (!req.has_param(name)) return fallback;
    const std::string text = req.get_param_value(name);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // `end` must reach the end of the text, so "10x" is refused instead of being read as 10; an
    // empty value fails through `ec`.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// Fresh is no reason to refuse and gives an empty string.
std::string seedReason(SeedState state, std::uint64_t seed) {
    switch (state) {
        case SeedState::Unknown: return "unknown seed: " + std::to_string(seed) + " was not issued by this board";
        case SeedState::OtherPlayer: return "seed of another player: " + std::to_string(seed) + " was issued to someone else";
        case SeedState::Used: return "seed already used: a session with seed " + std::to_string(seed) + " was submitted before";
        case SeedState::Expired: return "seed expired: " + std::to_string(seed) + " was issued more than 24 h ago";
        case SeedState::Fresh: break;
    }
    return {};
}

}  // namespace

// The limiters read `settings_`, as the parameter has been moved from by then. Members are
// initialised in the order they are declared, so `settings_` has to be declared before them.
Server::Server(ServerSettings settings, std::unique_ptr<Storage> storage, std::unique_ptr<Verifier> verifier)
    : settings_(std::move(settings)),
      storage_(std::move(storage)),
      verifier_(std::move(verifier)),
      perToken_(settings_.ratePerToken),
      perAddress_(settings_.ratePerAddress) {
    if (secure()) http_ = std::make_unique<httplib::SSLServer>(settings_.cert.c_str(), settings_.key.c_str());
    else
        http_ = std::make_unique<httplib::Server>();
    const int threads = settings_.threads;
    // Each request holds one of these threads until it is answered, including the time a session
    // waits for a free verifier.
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http_->set_payload_max_length(settings_.maxBody);
    http_->set_keep_alive_max_count(1000);
    // The library listens with a backlog of 5, which a burst of clients overflows (their
    // connections then fail): the socket is kept here so bind() can listen with a longer one.
    http_->set_socket_options([this](int sock) {
        // Setting this callback replaces the library's default one, so address reuse must be asked
        // for here; it lets a restarted board bind while old connections are still in TIME_WAIT.
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket_ = sock;
    });
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);
    routes();
}

Server::~Server() = default;

bool Server::bind(std::string& error) {
    // For the TLS server this is false when the certificate or key could not be loaded.
    if (!http_->is_valid()) {
        error = "cannot load the certificate " + settings_.cert + " or the key " + settings_.key;
        return false;
    }
    // Port 0 lets the system choose a free port; `port_` then holds the real one. Both branches
    // leave -1 on failure.
    if (settings_.port == 0) port_ = http_->bind_to_any_port(settings_.host);
    else
        port_ = http_->bind_to_port(settings_.host, settings_.port) ? settings_.port : -1;
    if (port_ <= 0) {
        error = "cannot listen on " + settings_.host + ":" + std::to_string(settings_.port);
        return false;
    }
    // Calling listen() again on a socket that already listens only changes its backlog; Linux caps
    // the value at net.core.somaxconn.
    if (listenSocket_ >= 0) ::listen(listenSocket_, 1024);
    return true;
}

void Server::run() { http_->listen_after_bind(); }
void Server::stop() { http_->stop(); }

void Server::routes() {
    // Every request counts against its address first; errors that httplib answers itself
    // (no such route, a body over the cap) get the same JSON shape as ours.
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // take() counts the request when it returns 0; any other value is the wait in seconds and
        // ends the request here, before routing.
        if (const int wait = perAddress_.take(req.remote_addr)) {
            Reply r = error(429, "rate-limited", "too many requests from this address; try again in " + std::to_string(wait) + " s");
            r.retryAfter = wait;
            send(res, r);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_error_handler(httplib::Server::HandlerWithResponse([this](const httplib::Request&, httplib::Response& res) {
        // httplib calls this for every error status, so a body already filled in by one of the
        // handlers below is left alone.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 413)
            send(res, error(413, "too-large", "the request body is larger than " + std::to_string(settings_.maxBody) + " bytes"));
        else if (res.status == 404)
            send(res, error(404, "not-found", "no such request; the API is under /v1/ (see docs/LEADERBOARD.md)"));
        else if (res.status >= 500)
            send(res, error(res.status, "internal", "the board failed; try again later"));
        else
            send(res, error(res.status, "bad-request", "the request could not be read"));
        return httplib::Server::HandlerResponse::Handled;
    }));
    // Catches what a handler lets escape, such as a storage error. The details go to stderr only,
    // and the client gets a general message.
    http_->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::fprintf(stderr, "pelagor-board: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), what.c_str());
        send(res, error(500, "internal", "the board failed; try again later"));
    });

    // The player behind "Authorization: Bearer TOKEN", or the error to answer.
    auto authorise = [this](const httplib::Request& req, Reply& fail) -> std::optional<PlayerRecord> {
        const std::string header = req.get_header_value("Authorization");
        const std::string_view prefix = "Bearer ";
        // Set before any test, so a missing header, a malformed token, an unknown id and a wrong
        // secret all get the same answer.
        fail = error(401, "bad-token", "a valid 'Authorization: Bearer TOKEN' header is needed");
        if (header.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
        const auto parts = splitToken(std::string_view(header).substr(prefix.size()));
        if (!parts) return std::nullopt;
        auto player = storage_->player(parts->id);
        // The secret is hashed with the salt from the player's row and compared with the stored
        // hash, since the secret itself is not kept.
        if (!player || !sameSecret(tokenHash(player->salt, parts->secret), player->tokenHash)) return std::nullopt;
        // Counted only once the token has proved right, so requests with a wrong secret cannot use
        // up that player's allowance.
        if (const int wait = perToken_.take("player " + std::to_string(player->id))) {
            fail = error(429, "rate-limited", "too many requests with this token; try again in " + std::to_string(wait) + " s");
            fail.retryAfter = wait;
            return std::nullopt;
        }
        return player;
    };

    http_->Post("/v1/players", [this](const httplib::Request& req, httplib::Response& res) {
        // With exceptions switched off, bad JSON comes back as a discarded value, which the next
        // test turns into a 400.
        const json body = json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object() || !body.contains("name") || !body["name"].is_string())
            return send(res, error(400, "bad-request", "expected a JSON object {\"name\": \"...\"}"));
        const std::string name = body["name"].get<std::string>();
        if (const std::string problem = nameProblem(name); !problem.empty())
            return send(res, error(400, "bad-name", problem));
        const std::string salt = toHex(randomBytes(16));
        // The secret leaves only in this answer, and the storage gets just its salted hash, so a
        // lost token cannot be shown again.
        const std::string secret = toHex(randomBytes(32));
        const auto id = storage_->addPlayer(name, salt, tokenHash(salt, secret), unixNow());
        if (!id) return send(res, error(409, "name-taken", "the name is taken; choose another"));
        send(res, Reply{201, json{{"id", *id}, {"name", name}, {"token", std::to_string(*id) + "." + secret}}});
    });

    // `authorise` is captured by copy because the local variable is gone once routes() returns.
    http_->Post("/v1/seeds", [this, authorise](const httplib::Request& req, httplib::Response& res) {
        Reply fail;
        const auto player = authorise(req, fail);
        if (!player) return send(res, fail);
        const std::int64_t now = unixNow(), expires = now + settings_.seedSeconds;
        // addSeed() returns false when the drawn seed already exists. With 64 random bits that is
        // very rare, so eight tries are plenty.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::uint64_t seed = randomSeed();
            // The seed is sent as a string because many JSON readers keep numbers as doubles,
            // which are exact only up to 2^53.
            if (storage_->addSeed(seed, player->id, now, expires))
                return send(res, Reply{201, json{{"seed", std::to_string(seed)}, {"expires", expires}}});
        }
        send(res, error(500, "internal", "no fresh seed could be drawn; try again"));
    });

    http_->Post("/v1/sessions", [this, authorise](const httplib::Request& req, httplib::Response& res) {
        Reply fail;
        const auto player = authorise(req, fail);
        if (!player) return send(res, fail);
        const std::string type = req.get_header_value("Content-Type");
        // Tests only the beginning, so "text/plain; charset=utf-8" is accepted too.
        if (type.rfind("text/plain", 0) != 0)
            return send(res, error(400, "bad-request", "expected 'Content-Type: text/plain' and the replay as the body"));
        Reply reply;
        answerSession(req.body, player->id, reply);
        send(res, reply);
    });

    http_->Get("/v1/board", [this](const httplib::Request& req, httplib::Response& res) {
        const auto offset = queryNumber(req, "offset", 0, 0, std::numeric_limits<std::int32_t>::max());
        const auto limit = queryNumber(req, "limit", 10, 1, 100);
        if (!offset || !limit)
            return send(res, error(400, "bad-request", "offset is a whole number from 0, limit one from 1 to 100"));
        json entries = json::array();
        for (const Entry& e : storage_->board(*offset, static_cast<int>(*limit))) entries.push_back(entryJson(e));
        send(res, Reply{200, json{{"players", storage_->playersOnBoard()}, {"entries", std::move(entries)}}});
    });

    http_->Get(R"(/v1/players/(\d{1,18})/rank)", [this](const httplib::Request& req, httplib::Response& res) {
        const auto around = queryNumber(req, "around", 5, 0, 10);
        if (!around) return send(res, error(400, "bad-request", "around is a whole number from 0 to 10"));
        // The route admits at most 18 digits, so stoll cannot overflow.
        const std::int64_t id = std::stoll(req.matches[1].str());
        const auto standing = storage_->standing(id, static_cast<int>(*around));
        if (!standing) return send(res, error(404, "unknown-player", "no player has the id " + std::to_string(id)));
        json neighbours = json::array();
        for (const Entry& e : standing->neighbours) neighbours.push_back(entryJson(e));
        // The fields are picked one by one because the player record also holds the salt and token
        // hash, and this route asks for no token. A player not yet on the board gets a null rank.
        json body{{"id", standing->player.id},
                  {"name", standing->player.name},
                  {"rank", standing->rank ? json(*standing->rank) : json(nullptr)},
                  {"total", standing->player.total},
                  {"neighbours", std::move(neighbours)}};
        send(res, Reply{200, std::move(body)});
    });
}

// Turns one uploaded replay into a reply. Cheap tests come first: the seed is read and looked up
// before a verifier is started. No database transaction stays open while the replay is played, so
// the lookup is only a first filter and settle() has the final word.
void Server::answerSession(const std::string& body, std::int64_t playerId, Reply& reply) {
    auto refused = [&](const std::string& why) { reply = error(422, "replay-refused", why); };
    const InspectedReplay replay = inspectReplay(body);
    // Without a readable seed there is no row to mark, so the refusal is answered but not stored.
    if (!replay.seed) return refused(replay.refusal);
    // Taken over the body exactly as received; a file differing in one byte counts as another
    // replay.
    const std::string hash = sha256Hex(body);
    const std::int64_t now = unixNow();
    const SeedCheck seed = storage_->checkSeed(*replay.seed, playerId, now);
    // Reads the player again, so the total and rank include what settle() has just credited.
    auto standing = [&](std::vector<Credit> credited) {
        const auto me = storage_->player(playerId);
        const std::int64_t total = me ? me->total : 0;
        json list = json::array();
        for (const Credit& c : credited) list.push_back(json{{"level", c.level}, {"hunted", c.hunted}});
        const auto rank = storage_->rankOfTotal(total);
        reply = Reply{200, json{{"credited", std::move(list)}, {"total", total}, {"rank", rank ? json(*rank) : json(nullptr)}}};
    };
    if (seed.state == SeedState::Used && seed.replayHash == hash) {
        // The same file again (a client retrying after a lost answer): the same verdict, and
        // nothing credited twice.
        if (!seed.refusal.empty()) return refused(seed.refusal);
        return standing({});
    }
    // A used seed with a different hash also ends here and is refused as already used.
    if (seed.state != SeedState::Fresh) return refused(seedReason(seed.state, *replay.seed));
    if (!replay.refusal.empty()) {
        // A replay refused on inspection still spends its seed, and the stored reason answers a
        // repeat of the same file. The result is not needed, as the reply is a refusal either way.
        storage_->settle(*replay.seed, playerId, hash, replay.refusal, {}, now);
        return refused(replay.refusal);
    }

    Verdict verdict;
    {
        std::unique_lock lock(verifyMutex_);
        // Lets at most `settings_.verifiers` replays be played at once; further requests wait here
        // on their own threads.
        verifyFree_.wait(lock, [&] { return verifying_ < settings_.verifiers; });
        ++verifying_;
    }
    // Nothing may escape between taking the slot and giving it back. A slot lost to an exception
    // would never return, and with all of them lost every later session would wait forever.
    try {
        verdict = verifier_->run(replay.playable);
    } catch (...) {
        verdict = Verdict{Verdict::Outcome::Failed, "the verifier threw", {}};
    }
    {
        std::lock_guard lock(verifyMutex_);
        --verifying_;
    }
    verifyFree_.notify_one();

    // A failure of the verifier says nothing about the replay, so settle() is not called and the
    // same file can be sent again until the seed expires.
    if (verdict.outcome == Verdict::Outcome::Failed) {
        std::fprintf(stderr, "pelagor-board: cannot verify a session of player %lld: %s\n",
                     static_cast<long long>(playerId), verdict.reason.c_str());
        reply = error(500, "internal", "the board could not play the replay; the seed stays valid, try again later");
        return;
    }
    const std::string refusal = verdict.outcome == Verdict::Outcome::Refused ? verdict.reason : std::string();
    // Takes the time anew, because waiting and playing may have lasted long enough for the seed to
    // expire.
    const auto raised = storage_->settle(*replay.seed, playerId, hash, refusal, verdict.hunts, unixNow());
    // Two uploads of the same file can both find the seed fresh and both be verified; the first to
    // settle is credited, and the other gets nullopt and lands here.
    if (!raised) return refused(seedReason(SeedState::Used, *replay.seed));
    if (!refusal.empty()) return refused(refusal);
    standing(*raised);
}

}  // namespace board
