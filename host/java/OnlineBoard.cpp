// The online board's files and the calls into the activity's board client. What is kept
// where and when a session counts: OnlineBoard.h.

#include "host/java/OnlineBoard.h"

#include <jni.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "game/app/GameValues.h"
#include "host/common/Quote.h"
#include "host/common/SafeFile.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Keeps the online board's folder and texts on the game's side and reaches the activity's client
// through JNI. A launch reads the issued seed, and the session's replay is queued under a name
// built from that seed and the start time. Calls to the client share one path: activityMethod
// looks the method up, the call is made, and finishCall cleans up after it. The client's view
// comes back as one text, which parseOnlineBoard turns into the board that leaderboardSourceLine
// describes. Between calls the only state held here is whether a missing method was already
// logged.
template <class Number>
bool parseNumber(std::string_view text, Number& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Empty fields are kept: "a", tab, tab, "b" gives three, and an empty line gives one empty field,
// so parseOnlineBoard can always take the front. The fields are views into `line` and last only as
// long as its text.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

std::optional<OnlineBoardRow> parseRow(const std::vector<std::string_view>& fields) {
    OnlineBoardRow row;
    // The size is tested first, so the indexes after it exist. fields[0] is the kind, which the
    // caller has already matched.
    if (fields.size() != 4 || !parseNumber(fields[1], row.rank) || !parseNumber(fields[3], row.total)) return std::nullopt;
    row.name = std::string(fields[2]);
    return row;
}

// A static method of the activity, looked up for this call; false (logged once) when missing.
bool activityMethod(engine::JniMethodInfo& info, const char* name, const char* signature) {
    if (!engine::JniHelper::getJavaVM()) return false;
    if (engine::JniHelper::getStaticMethodInfo(info, AppActivityClassName, name, signature)) return true;
    // One flag serves all method names, so only the first missing method is named in the log.
    // Having no Java VM returns earlier and logs nothing.
    static bool warned = false;
    if (!warned) {
        warned = true;
        engine::logLine("board: the activity has no %s; the online board is off", name);
    }
    return false;
}

jstring javaString(JNIEnv* env, const std::string& text) { return env->NewStringUTF(text.c_str()); }

// Ends each client call. A Java exception left pending would upset the next JNI call, and local
// references pile up on a native thread that does not return to Java, so the class reference is
// dropped here.
void finishCall(engine::JniMethodInfo& info, const char* where) {
    engine::JniHelper::clearException(info.env, where);
    info.env->DeleteLocalRef(info.classID);
}

}  // namespace

// Only the last extension goes: "/x/a.b.db" gives "/x/a.b-board". A store path without a folder
// gives a relative board folder.
std::string boardDirFor(const std::string& storePath) {
    const fs::path store(storePath);
    return (store.parent_path() / (store.stem().string() + "-board")).string();
}

std::optional<std::uint64_t> readIssuedSeed(const std::string& boardDir, std::int64_t nowUnixSeconds) {
    const std::string path = (fs::path(boardDir) / "seed").string();
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string seedLine, expiresLine;
    std::getline(in, seedLine);
    std::getline(in, expiresLine);
    in.close();
    std::uint64_t seed = 0;
    if (!parseNumber(std::string_view(seedLine), seed)) {
        engine::logLine("board: %s holds no seed (%s); this session is not sent", printable(path).c_str(),
                        host::quoted(seedLine).c_str());
        discardIssuedSeed(boardDir);  // the client fetches a good one
        return std::nullopt;
    }
    // Only a readable, positive expiry can expire a seed: with 1000 in the file, the seed is
    // usable at 999 and gone at 1000. A missing second line, or a 0, means no time limit.
    std::int64_t expires = 0;
    if (parseNumber(std::string_view(expiresLine), expires) && expires > 0 && expires <= nowUnixSeconds) {
        engine::logLine("board: the issued seed expired; this session is not sent");
        discardIssuedSeed(boardDir);
        return std::nullopt;
    }
    return seed;
}

// Also fine when there is no seed file: failures are ignored, and the error_code overload reports
// them without throwing.
void discardIssuedSeed(const std::string& boardDir) {
    std::error_code ignored;
    fs::remove(fs::path(boardDir) / "seed", ignored);
}

// Seed 42 started at second 0 gives "19700101-000000-42.replay". With the stamp first, names sort
// by start time.
std::string queuedReplayName(std::uint64_t seed, std::int64_t startUnixSeconds) {
    const std::time_t when = static_cast<std::time_t>(startUnixSeconds);
    std::tm utc{};
    gmtime_r(&when, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return std::string(stamp) + "-" + std::to_string(seed) + ".replay";
}

bool queueReplay(const std::string& boardDir, const std::string& name, std::string_view replay, std::string& error) {
    const fs::path queue = fs::path(boardDir) / "queue";
    std::error_code ec;
    // Makes the board folder too if needed; folders that already exist are not an error.
    fs::create_directories(queue, ec);
    if (ec) {
        error = "cannot create the folder " + quotedPath(queue.string()) + ": " + ec.message();
        return false;
    }
    return replaceFile((queue / name).string(), replay, error);
}

// ---- The activity's board client -------------------------------------------------------------

bool startBoardClient(const std::string& boardDir, const BoardSettings& settings) {
    engine::JniMethodInfo info;
    if (!activityMethod(info, "boardStart", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V")) return false;
    jstring dir = javaString(info.env, boardDir);
    jstring server = javaString(info.env, settings.server);
    jstring name = javaString(info.env, settings.name);
    info.env->CallStaticVoidMethod(info.classID, info.methodID, dir, server, name);
    // The call may have left an exception pending; DeleteLocalRef is one of the JNI functions
    // allowed in that state, so finishCall can clear it afterwards. A string that could not be
    // made is null and is skipped.
    for (jstring s : {dir, server, name})
        if (s) info.env->DeleteLocalRef(s);
    finishCall(info, "board: boardStart");
    return true;
}

void stopBoardClient() {
    engine::JniMethodInfo info;
    if (!activityMethod(info, "boardStop", "()V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    finishCall(info, "board: boardStop");
}

void holdBoardReplay(const std::string& name) {
    engine::JniMethodInfo info;
    if (!activityMethod(info, "boardHold", "(Ljava/lang/String;)V")) return;
    jstring file = javaString(info.env, name);
    info.env->CallStaticVoidMethod(info.classID, info.methodID, file);
    if (file) info.env->DeleteLocalRef(file);
    finishCall(info, "board: boardHold");
}

// Blocks the calling thread while boardEnd runs. The -1 made here means no VM or no such method;
// otherwise the client's own number is passed on.
int endBoardSession(int waitMillis) {
    engine::JniMethodInfo info;
    if (!activityMethod(info, "boardEnd", "(I)I")) return -1;
    const jint left = info.env->CallStaticIntMethod(info.classID, info.methodID, static_cast<jint>(waitMillis));
    finishCall(info, "board: boardEnd");
    return static_cast<int>(left);
}

void refreshOnlineBoard() {
    engine::JniMethodInfo info;
    if (!activityMethod(info, "boardRefresh", "()V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    finishCall(info, "board: boardRefresh");
}

OnlineBoard parseOnlineBoard(std::string_view text) {
    OnlineBoard board;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; it then ends with the text.
        if (end == std::string_view::npos) end = text.size();
        const std::vector<std::string_view> fields = splitTabs(text.substr(start, end - start));
        start = end + 1;
        const std::string_view kind = fields.front();
        if (kind == "server" && fields.size() == 2) {
            board.server = std::string(fields[1]);
        } else if (kind == "status" && fields.size() == 2) {
            board.status = std::string(fields[1]);
        } else if (kind == "players" && fields.size() == 2 && parseNumber(fields[1], board.players)) {
            // Only a good "players" line marks the board as fetched. Without one,
            // leaderboardSourceLine says the server was not reached, even if rows were read.
            board.fetched = true;
        } else if (kind == "entry") {
            // Rows keep the order the client sent, with no sorting here; good rows after the tenth
            // are dropped.
            if (auto row = parseRow(fields); row && board.top.size() < 10) board.top.push_back(std::move(*row));
        } else if (kind == "me") {
            // The last "me" line decides: a bad one leaves no own row, even after a good one.
            board.me = parseRow(fields);
        }
    }
    return board;
}

std::optional<OnlineBoard> onlineBoard() {
    engine::JniMethodInfo info;
    if (!activityMethod(info, "boardView", "()Ljava/lang/String;")) return std::nullopt;
    auto text = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID));
    std::string utf8 = engine::JniHelper::toUtf8(info.env, text);
    // Noted before the reference is deleted. A null text means no board at all, while an empty one
    // still parses to a default, unfetched board.
    const bool present = text != nullptr;
    if (text) info.env->DeleteLocalRef(text);
    finishCall(info, "board: boardView");
    if (!present) return std::nullopt;
    return parseOnlineBoard(utf8);
}

// The cases are tested from the least available to the most: board off, no client, never fetched,
// fetched. A fetched board with rank 3, 120 players and status "did not answer" reads "you are 3
// of 120; as last fetched, the server did not answer".
std::string leaderboardSourceLine(const std::optional<OnlineBoard>& online, bool boardOn) {
    if (!boardOn) return "This computer's scores (the online board is off: F2 to turn it on)";
    if (!online) return "This computer's scores (the online board could not start)";
    const std::string& at = online->server;
    if (!online->fetched) {
        // "ok" is also the status before any round has finished, so here it cannot mean success.
        const std::string why = online->status == "ok" ? "not reached yet" : online->status;
        return "Online board at " + at + ": " + why + "; this computer's scores meanwhile";
    }
    std::string line = "Online board at " + at + ": ";
    if (online->me) line += "you are " + std::to_string(online->me->rank) + " of " + std::to_string(online->players);
    else
        line += "you are not on it yet (" + std::to_string(online->players) + " players)";
    if (online->status != "ok") line += "; as last fetched, the server " + online->status;
    return line;
}

}  // namespace host
