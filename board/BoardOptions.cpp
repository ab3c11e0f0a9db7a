/*
 * Turns the board's command line into a BoardOptions and holds the help text. parseBoardOptions()
 * goes through the arguments once, from left to right, into a local copy; number() and
 * listenAddress() convert and check the values that aren't plain text. The first bad argument ends
 * it with a message, and rules that join several options are checked after the loop, whatever
 * their order. An option not given keeps the value a new BoardOptions has, while boardUsage()
 * repeats defaults as plain text, so a changed default must be changed there too.
 */
#include "board/BoardOptions.h"

#include <charconv>

namespace board {
namespace {

// Converts the whole text or fails, leaving out untouched. std::from_chars takes no leading space
// or plus sign and ignores the locale, so " 5" and "+5" are refused and the decimal sign is always
// a point.
template <typename Number>
bool number(const std::string& text, Number low, Number high, Number& out) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An empty text or a number too large for the type sets ec; "12x" converts to 12 but stops
    // before the end, and is refused for that.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

// Splits at the last colon, since an IPv6 host has colons of its own: "[::1]:8470" gives host
// "::1" and port 8470. ":8470" fails for want of a host, "localhost:" for want of a port. The host
// is written before the port is checked, so on failure it may already have changed; the caller
// passes its local copy.
bool listenAddress(const std::string& text, std::string& host, int& port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return number(text.substr(colon + 1), 0, 65535, port);
}

}  // namespace

// On failure out stays as it was and error names the option. An option given twice keeps its last
// value. --help doesn't end the loop, so an unknown option after it is still an error.
bool parseBoardOptions(const std::vector<std::string>& args, BoardOptions& out, std::string& error) {
    BoardOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Refers to the string, not to the position, so messages still name the option after
        // value() has moved i on.
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        // Takes the next argument as the value, whatever it looks like, and moves i past it; after
        // the last argument it fails and leaves v empty.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        // Returns false so that a branch can report and leave in one statement. A missing value
        // and an empty one both read "got nothing".
        auto bad = [&](const char* expected) {
            error = name + ": expected " + expected + ", got " + (v.empty() ? std::string("nothing") : "'" + v + "'");
            return false;
        };
        if (name == "--data") {
            if (!value(v) || v.empty()) return bad("a folder");
            o.data = v;
        } else if (name == "--db") {
            // rfind with position 0 tests only the start of the text: the scheme is checked here,
            // not the rest of the URI.
            if (!value(v) || (v.rfind("postgresql://", 0) != 0 && v.rfind("postgres://", 0) != 0))
                return bad("a postgresql://... connection URI");
            o.db = v;
        } else if (name == "--game") {
            if (!value(v) || v.empty()) return bad("the pelagor executable");
            o.game = v;
        } else if (name == "--scratch") {
            if (!value(v) || v.empty()) return bad("a folder");
            o.scratch = v;
        } else if (name == "--listen") {
            if (!value(v) || !listenAddress(v, o.server.host, o.server.port)) return bad("HOST:PORT (port 0: any free one)");
        } else if (name == "--cert") {
            if (!value(v) || v.empty()) return bad("a PEM certificate file");
            o.server.cert = v;
        } else if (name == "--key") {
            if (!value(v) || v.empty()) return bad("a PEM private key file");
            o.server.key = v;
        } else if (name == "--max-body") {
            // The type is spelled out because the literal 1024 is an int and the other arguments
            // are std::size_t, so deduction would fail.
            if (!value(v) || !number<std::size_t>(v, 1024, std::size_t{1} << 30, o.server.maxBody))
                return bad("a size in bytes from 1024 to 1073741824");
        } else if (name == "--rate-per-token") {
            if (!value(v) || !number(v, 0.0, 1e6, o.server.ratePerToken)) return bad("requests a minute (0: no limit)");
        } else if (name == "--rate-per-address") {
            if (!value(v) || !number(v, 0.0, 1e6, o.server.ratePerAddress)) return bad("requests a minute (0: no limit)");
        } else if (name == "--seed-hours") {
            double hours = 0;
            if (!value(v) || !number(v, 0.0003, 24.0 * 365, hours)) return bad("hours from 0.0003 to 8760");
            // Rounds to whole seconds. The lower bound is chosen to stay above zero: 0.0003 hours
            // are 1.08 seconds and give 1; 24 hours give 86400.
            o.server.seedSeconds = static_cast<std::int64_t>(hours * 3600 + 0.5);
        } else if (name == "--threads") {
            if (!value(v) || !number(v, 1, 1024, o.server.threads)) return bad("a number from 1 to 1024");
        } else if (name == "--verifiers") {
            if (!value(v) || !number(v, 1, 256, o.server.verifiers)) return bad("a number from 1 to 256");
        } else if (name == "--verify-cpu") {
            if (!value(v) || !number(v, 1, 3600, o.limits.cpuSeconds)) return bad("CPU seconds from 1 to 3600");
        } else if (name == "--verify-memory") {
            std::uint64_t mib = 0;
            // The range has a hole: 0 means no cap, 1 to 63 are refused, and 64 upwards is a cap.
            if (!value(v) || !number<std::uint64_t>(v, 0, 65536, mib) || (mib > 0 && mib < 64))
                return bad("MiB from 64 to 65536, or 0 for no cap");
            // MiB to bytes: 2048 becomes 2147483648. The upper bound of 65536 gives 2 to the power
            // 36, which needs the 64-bit type.
            o.limits.memoryBytes = mib << 20;
        } else if (name == "--verify-seconds") {
            if (!value(v) || !number(v, 1.0, 3600.0, o.limits.wallSeconds)) return bad("seconds from 1 to 3600");
        } else {
            error = name + ": unknown option (pelagor-board --help lists them)";
            return false;
        }
    }
    // Asking for help needs no database; otherwise at least one of the two must be given, and both
    // are accepted.
    if (!o.help && o.data.empty() && o.db.empty()) {
        error = "expected --data DIR (or --db postgresql://...)";
        return false;
    }
    // True when exactly one of the two is given.
    if (o.server.cert.empty() != o.server.key.empty()) {
        error = "--cert and --key go together";
        return false;
    }
    // The only write to out, after all checks have passed.
    out = o;
    return true;
}

// A raw string, printed as it stands, line breaks included; a closing parenthesis followed
// directly by a double quote would end it early. The limits checked in parseBoardOptions() are not
// taken from here, so the two are kept in step by hand.
std::string boardUsage() {
    return R"(Usage: pelagor-board --data DIR [--listen HOST:PORT] [--db postgresql://...] [--game PATH] [options]

The online board of Pelagor: players register, submit the replays of their sessions, and
a score counts only when this board has played the replay again with the game itself.
The API and the rules are in docs/LEADERBOARD.md.

  --data DIR            folder of the board's SQLite file board.db (made when missing)
  --db URI              a PostgreSQL database instead (postgresql://USER@HOST:PORT/DB,
                        or ...?host=/socket/folder); several boards may share one
  --listen HOST:PORT    where to listen (default 127.0.0.1:8470; port 0: any free port,
                        printed on the first line)
  --cert FILE --key FILE
                        serve HTTPS with this PEM certificate and key
  --game PATH           the pelagor that plays the replays (default: the one beside this
                        program)
  --scratch DIR         where each replay gets its fresh working folder (default: $TMPDIR,
                        else /tmp)
  --max-body BYTES      largest request body, and so replay (default 8388608: 8 MiB)
  --rate-per-token N    requests a minute per player token (default 30; 0: no limit)
  --rate-per-address N  requests a minute per client address (default 120; 0: no limit)
  --seed-hours H        how long an issued seed stays valid (default 24)
  --threads N           connections served at once (default 64)
  --verifiers N         replays played at once (default 4)
  --verify-cpu S        CPU seconds one replay may take (default 30)
  --verify-memory MiB   address space of one replay (default 2048; 0: no cap, for a game
                        built with sanitizers, which reserve terabytes)
  --verify-seconds S    wall-clock seconds one replay may take (default 60)
  --help                this text

Exit status: 0 after SIGINT or SIGTERM, 2 for a bad command line, 1 when the database or
the address cannot be opened.
)";
}

}  // namespace board
