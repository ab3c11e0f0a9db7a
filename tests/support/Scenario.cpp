// Scenario runner: a temporary folder per scenario, `pelagor` as a child process, and a small
// JSON reader for the trace. POSIX only (posix_spawn, pipes, poll), like the desktop host.

#include "tests/support/Scenario.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace scenario {

// ---- JSON -----------------------------------------------------------------------------------

namespace {
const Json& nullJson() {
    static const Json null;
    return null;
}
}  // namespace

std::int64_t Json::integer() const { return static_cast<std::int64_t>(number_); }

std::size_t Json::size() const {
    if (type_ == Type::Array) return elements_.size();
    if (type_ == Type::Object) return members_.size();
    return 0;
}

const Json& Json::operator[](std::size_t index) const {
    if (type_ != Type::Array || index >= elements_.size()) return nullJson();
    return elements_[index];
}

const Json& Json::operator[](std::string_view key) const {
    if (type_ != Type::Object) return nullJson();
    for (const auto& [name, value] : members_)
        if (name == key) return value;
    return nullJson();
}

bool Json::has(std::string_view key) const {
    if (type_ != Type::Object) return false;
    for (const auto& member : members_)
        if (member.first == key) return true;
    return false;
}

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    bool readDocument(Json& out, std::string& error) {
        skipSpace();
        if (!readValue(out, 0)) {
            error = error_;
            return false;
        }
        skipSpace();
        if (pos_ != text_.size()) {
            error = at("expected the end of the text");
            return false;
        }
        return true;
    }

private:
    static constexpr int kMaxDepth = 64;

    std::string at(const std::string& what) const {
        std::string got = "the end";
        if (pos_ < text_.size()) got = {'\'', text_[pos_], '\''};
        return "offset " + std::to_string(pos_) + ": " + what + ", got " + got;
    }
    bool fail(const std::string& what) {
        error_ = at(what);
        return false;
    }
    void skipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }
    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    bool readValue(Json& out, int depth) {
        if (depth > kMaxDepth) return fail("expected at most 64 nested levels");
        if (pos_ >= text_.size()) return fail("expected a value");
        const char c = text_[pos_];
        if (c == '{') return readObject(out, depth);
        if (c == '[') return readArray(out, depth);
        if (c == '"') {
            out.type_ = Json::Type::String;
            return readString(out.string_);
        }
        if (literal("true")) {
            out.type_ = Json::Type::Bool;
            out.bool_ = true;
            return true;
        }
        if (literal("false")) {
            out.type_ = Json::Type::Bool;
            out.bool_ = false;
            return true;
        }
        if (literal("null")) {
            out.type_ = Json::Type::Null;
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return readNumber(out);
        return fail("expected a value");
    }

    bool readObject(Json& out, int depth) {
        out.type_ = Json::Type::Object;
        ++pos_;
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a member name");
            std::string name;
            if (!readString(name)) return false;
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != ':') return fail("expected ':'");
            ++pos_;
            skipSpace();
            Json value;
            if (!readValue(value, depth + 1)) return false;
            out.members_.emplace_back(std::move(name), std::move(value));
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    bool readArray(Json& out, int depth) {
        out.type_ = Json::Type::Array;
        ++pos_;
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipSpace();
            Json value;
            if (!readValue(value, depth + 1)) return false;
            out.elements_.push_back(std::move(value));
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    static void appendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    bool readHex4(std::uint32_t& out) {
        if (pos_ + 4 > text_.size()) return fail("expected four hex digits");
        const auto result = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, out, 16);
        if (result.ec != std::errc() || result.ptr != text_.data() + pos_ + 4) return fail("expected four hex digits");
        pos_ += 4;
        return true;
    }

    bool readString(std::string& out) {
        ++pos_;  // the opening quote
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) {
                --pos_;
                return fail("expected no control character inside a string");
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= text_.size()) break;
            const char e = text_[pos_++];
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!readHex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
                        pos_ += 2;
                        std::uint32_t low = 0;
                        if (!readHex4(low)) return false;
                        if (low >= 0xDC00 && low < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: --pos_; return fail("expected an escape (\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u)");
            }
        }
        return fail("expected the closing quote of a string");
    }

    bool readNumber(Json& out) {
        const std::size_t start = pos_;
        if (text_[pos_] == '-') ++pos_;
        auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        if (!digits()) return fail("expected a digit");
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digits()) return fail("expected a digit after '.'");
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digits()) return fail("expected a digit in the exponent");
        }
        double value = 0;
        const auto result = std::from_chars(text_.data() + start, text_.data() + pos_, value);
        if (result.ec != std::errc()) {
            pos_ = start;
            return fail("expected a number in range");
        }
        out.type_ = Json::Type::Number;
        out.number_ = value;
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

bool Json::parse(std::string_view text, Json& out, std::string& error) {
    out = Json();
    return JsonReader(text).readDocument(out, error);
}

namespace {
void dumpString(std::string& out, const std::string& s) {
    out.push_back('"');
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
}

void dumpValue(std::string& out, const Json& v) {
    switch (v.type()) {
        case Json::Type::Null: out += "null"; break;
        case Json::Type::Bool: out += v.boolean() ? "true" : "false"; break;
        case Json::Type::Number: {
            char buf[64];
            const auto r = std::to_chars(buf, buf + sizeof buf, v.num());
            out.append(buf, r.ptr);
            break;
        }
        case Json::Type::String: dumpString(out, v.str()); break;
        case Json::Type::Array: {
            out.push_back('[');
            bool first = true;
            for (const Json& e : v.elements()) {
                if (!first) out.push_back(',');
                first = false;
                dumpValue(out, e);
            }
            out.push_back(']');
            break;
        }
        case Json::Type::Object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [name, value] : v.members()) {
                if (!first) out.push_back(',');
                first = false;
                dumpString(out, name);
                out.push_back(':');
                dumpValue(out, value);
            }
            out.push_back('}');
            break;
        }
    }
}
}  // namespace

std::string Json::dump() const {
    std::string out;
    dumpValue(out, *this);
    return out;
}

// ---- Trace ----------------------------------------------------------------------------------

std::vector<Event> parseTrace(std::string_view text, std::vector<std::string>* errors) {
    std::vector<Event> events;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNo;
        if (line.empty()) continue;
        Event event;
        std::string error;
        if (!Json::parse(line, event.fields, error)) {
            if (errors) errors->push_back("trace line " + std::to_string(lineNo) + ": " + error);
            continue;
        }
        const Json& t = event.fields["t"];
        const Json& f = event.fields["f"];
        const Json& kind = event.fields["kind"];
        if (!event.fields.isObject() || !t.isNumber() || !f.isNumber() || !kind.isString()) {
            if (errors)
                errors->push_back("trace line " + std::to_string(lineNo) +
                                  ": expected an object with numbers t, f and a string kind, got " + std::string(line));
            continue;
        }
        event.t = t.num();
        event.f = f.integer();
        event.kind = kind.str();
        events.push_back(std::move(event));
    }
    return events;
}

std::vector<const Event*> Run::all(std::string_view kind) const {
    std::vector<const Event*> found;
    for (const Event& e : events)
        if (e.kind == kind) found.push_back(&e);
    return found;
}

const Event* Run::first(std::string_view kind) const {
    for (const Event& e : events)
        if (e.kind == kind) return &e;
    return nullptr;
}

const Event* Run::last(std::string_view kind) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

const Event* Run::find(std::string_view kind, std::string_view key, std::string_view value) const {
    for (const Event& e : events) {
        if (e.kind != kind) continue;
        const Json& field = e[key];
        if (field.isString() && field.str() == value) return &e;
    }
    return nullptr;
}

std::vector<std::string> Run::logLines() const {
    std::vector<std::string> lines;
    for (const Event& e : events)
        if (e.kind == "log") lines.push_back(e["text"].str());
    return lines;
}

bool Run::logged(std::string_view text) const {
    for (const Event& e : events)
        if (e.kind == "log" && e["text"].str().find(text) != std::string::npos) return true;
    return false;
}

std::string Run::comparableTrace() const {
    static constexpr std::string_view kMethodId = "\"text\":\"mID: ";
    std::string out;
    out.reserve(traceText.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = traceText.find(kMethodId, pos);
        if (hit == std::string::npos) break;
        std::size_t end = hit + kMethodId.size();
        out.append(traceText, pos, end - pos);
        if (end < traceText.size() && traceText[end] == '-') ++end;
        while (end < traceText.size() && traceText[end] >= '0' && traceText[end] <= '9') ++end;
        out.push_back('*');
        pos = end;
    }
    out.append(traceText, pos, std::string::npos);
    return out;
}

std::string Run::describe() const {
    std::ostringstream out;
    out << "exit status " << exitStatus << (timedOut ? " (timed out and killed)" : "") << "\n";
    out << "folder: " << directory << "\n";
    if (!stderrText.empty()) out << "stderr:\n" << stderrText << (stderrText.back() == '\n' ? "" : "\n");
    for (const std::string& e : traceErrors) out << e << "\n";
    // The end of the trace is where a run usually went wrong.
    constexpr std::size_t kTail = 25;
    const std::size_t from = events.size() > kTail ? events.size() - kTail : 0;
    out << "trace (" << events.size() << " events" << (from ? ", the last " + std::to_string(kTail) : std::string()) << "):\n";
    for (std::size_t i = from; i < events.size(); ++i) out << "  " << events[i].fields.dump() << "\n";
    return out.str();
}

// ---- Scenario -------------------------------------------------------------------------------

std::string pelagorBinary() { return std::string(PELAGOR_BINARY_DIR) + "/pelagor"; }

namespace {

bool keepFolders() {
    const char* keep = std::getenv("PELAGOR_KEEP_SCENARIO");
    return keep && *keep && std::strcmp(keep, "0") != 0;
}

double timeoutSeconds() {
    if (const char* s = std::getenv("PELAGOR_SCENARIO_TIMEOUT")) {
        const double v = std::atof(s);
        if (v > 0) return v;
    }
    return 300;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

struct Pipe {
    int fd[2] = {-1, -1};
    bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
    void closeEnd(int i) {
        if (fd[i] >= 0) ::close(fd[i]);
        fd[i] = -1;
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
};

// The store schema the game's SQLite store uses.
constexpr const char* kCreateSettings =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

}  // namespace

Scenario::Scenario() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "pelagor-scenario-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "scenario: cannot create a temporary folder from '%s': %s\n", pattern.c_str(),
                     std::strerror(errno));
        std::abort();
    }
    dir_ = pattern;
    store_ = dir_ + "/progress.db";
    seed_ = 1;
}

Scenario::~Scenario() {
    if (keepFolders()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

Scenario& Scenario::seed(std::uint64_t n) {
    seed_ = n;
    return *this;
}

Scenario& Scenario::noSeed() {
    seed_.reset();
    return *this;
}

Scenario& Scenario::arg(std::string argument) {
    extra_.push_back(std::move(argument));
    return *this;
}

Scenario& Scenario::clearArgs() {
    extra_.clear();
    return *this;
}

Scenario& Scenario::env(const std::string& name, const std::string& value) {
    env_[name] = value;
    return *this;
}

Run Scenario::run(std::string_view script) {
    const int n = ++runs_;
    const std::string scriptPath = dir_ + "/run" + std::to_string(n) + ".script";
    const std::string tracePath = dir_ + "/run" + std::to_string(n) + ".trace";
    writeFile(scriptPath, script);
    std::vector<std::string> args = {"--headless", "--script", scriptPath, "--trace", tracePath, "--store", store_};
    if (seed_) {
        args.push_back("--seed");
        args.push_back(std::to_string(*seed_));
    }
    args.insert(args.end(), extra_.begin(), extra_.end());
    return runProcess(args, {}, tracePath);
}

Run Scenario::runWithStdin(std::string_view script) {
    const int n = ++runs_;
    const std::string tracePath = dir_ + "/run" + std::to_string(n) + ".trace";
    std::vector<std::string> args = {"--headless", "--script", "-", "--trace", tracePath, "--store", store_};
    if (seed_) {
        args.push_back("--seed");
        args.push_back(std::to_string(*seed_));
    }
    args.insert(args.end(), extra_.begin(), extra_.end());
    return runProcess(args, script, tracePath);
}

Run Scenario::runRaw(const std::vector<std::string>& args, std::string_view stdinText) {
    ++runs_;
    return runProcess(args, stdinText, {});
}

Run Scenario::runProcess(const std::vector<std::string>& args, std::string_view stdinText, const std::string& tracePath) {
    Run run;
    run.directory = dir_;
    const std::string binary = pelagorBinary();
    if (::access(binary.c_str(), X_OK) != 0) {
        run.stderrText = "scenario: " + binary + " is missing; build the `pelagor` target first\n";
        return run;
    }

    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) {
        run.stderrText = std::string("scenario: pipe: ") + std::strerror(errno) + "\n";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.fd[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], STDERR_FILENO);

    std::vector<std::string> argvStrings;
    argvStrings.push_back(binary);
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child's environment is ours, except that a sanitizer build's leak checker keeps its
    // list of used suppressions to itself, so stderr holds only what the game wrote.
    std::vector<std::string> envStrings;
    bool lsanSet = false;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (env_.count(name)) continue;
        if (entry.rfind("LSAN_OPTIONS=", 0) == 0) {
            entry += ":print_suppressions=0";
            lsanSet = true;
        }
        envStrings.push_back(std::move(entry));
    }
    if (!lsanSet) envStrings.push_back("LSAN_OPTIONS=print_suppressions=0");
    for (const auto& [name, value] : env_) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    // A child that exits without reading all of its stdin must give us EPIPE, not SIGPIPE, so
    // the pipe's signal is ignored here while the run lasts and set back to the default in
    // the child.
    struct sigaction ignorePipe {}, previousPipe {};
    ignorePipe.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignorePipe, &previousPipe);
    struct RestorePipe {
        const struct sigaction& previous;
        ~RestorePipe() { ::sigaction(SIGPIPE, &previous, nullptr); }
    } restorePipe{previousPipe};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, binary.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        run.stderrText = "scenario: cannot start " + binary + ": " + std::strerror(spawned) + "\n";
        return run;
    }
    in.closeEnd(0);
    out.closeEnd(1);
    err.closeEnd(1);

    // Feed stdin and drain stdout/stderr together, so neither side blocks on a full pipe.
    std::size_t written = 0;
    if (stdinText.empty()) in.closeEnd(1);
    else ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds());
    char buffer[65536];
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        pollfd fds[3];
        int count = 0;
        if (out.fd[0] >= 0) fds[count++] = {out.fd[0], POLLIN, 0};
        if (err.fd[0] >= 0) fds[count++] = {err.fd[0], POLLIN, 0};
        if (in.fd[1] >= 0) fds[count++] = {in.fd[1], POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in.fd[1]) {
                const ssize_t n = ::write(in.fd[1], stdinText.data() + written, stdinText.size() - written);
                if (n > 0) written += static_cast<std::size_t>(n);
                if (n < 0 && errno != EAGAIN) written = stdinText.size();  // the child closed its stdin
                if (written >= stdinText.size()) in.closeEnd(1);
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (fds[i].fd == out.fd[0] ? run.stdoutText : run.stderrText).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                if (fds[i].fd == out.fd[0]) out.closeEnd(0);
                else err.closeEnd(0);
            }
        }
    }
    in.closeEnd(1);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) run.exitStatus = 128 + WTERMSIG(status);

    if (!tracePath.empty()) {
        run.traceText = readFile(tracePath);
        run.events = parseTrace(run.traceText, &run.traceErrors);
    }
    return run;
}

std::map<std::string, std::int64_t> Scenario::storeValues() const {
    std::map<std::string, std::int64_t> values;
    if (!std::filesystem::exists(store_)) return values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(store_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                values[key ? key : ""] = sqlite3_column_int64(stmt, 1);
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return values;
}

std::optional<std::int64_t> Scenario::storeValue(const std::string& key) const {
    const auto values = storeValues();
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void Scenario::setStoreValue(const std::string& key, std::int64_t value) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(store_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, kCreateSettings, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?, ?)", -1, &stmt, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 2, value);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    if (!ok) std::fprintf(stderr, "scenario: cannot write '%s' to %s: %s\n", key.c_str(), store_.c_str(), sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

}  // namespace scenario
