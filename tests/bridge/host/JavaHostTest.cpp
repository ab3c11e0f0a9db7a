/*
 * Checks the Java side of the host end to end: calls made through InterfaceJNI go into the
 * activity in the jar, come back through the host's natives and leave a trace event, a handler
 * call, a log line or a row in the leaderboard file. Java can start once per process, so the
 * fixture's tests share the start made by hostJava(), and SetUp clears the leaderboard file and
 * the log between them. Trace events and handler calls land in one Recorder, so their order can be
 * compared. Starts that need other conditions run in child processes, which report through their
 * exit code and stderr.
 */
#include "host/java/JavaHost.h"

#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../BridgeSupport.h"
#include "engine/JniHelper.h"
#include "engine/Trace.h"
#include "game/bridge/InterfaceJNI.h"
#include "tests/support/Files.h"
#include "tests/support/ScopedEnv.h"

namespace bridge_test {
namespace {

namespace fs = std::filesystem;

// A JVM without -Xrs takes over these four: SIGINT, SIGTERM and SIGHUP to run its shutdown hooks,
// SIGQUIT to print a thread dump.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A new folder under TMPDIR (mkdtemp); the test fails where none can be made.
fs::path freshTempDir(const std::string& prefix) {
    // mkdtemp writes the final name over the six X in place, so the pattern has to be a modifiable
    // string and holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // ADD_FAILURE records the failure and goes on, because the fatal FAIL cannot be used in a
    // function that returns a value.
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder " << pattern << ": " << std::strerror(errno);
    return pattern;
}

// The Java VM starts once per process, and with it the leaderboard's folder: one per process.
fs::path scratchDir() {
    static const fs::path dir = freshTempDir("pelagor-bridge-host");
    return dir;
}

// What one start-up left behind, kept so that any test can look at it whichever test started Java
// first.
struct HostJava {
    bool started = false;
    std::vector<std::string> startLog;
    std::string leaderboard;  // in a folder that does not exist before the first score
    std::vector<void (*)(int)> handlersBefore, handlersAfter;

    // Runs at normal process exit, since the one instance kept is static. scratchDir()'s own
    // static is finished while that instance is still being built, so it is destroyed later and
    // the path is still valid here.
    ~HostJava() {
        std::error_code ignored;
        fs::remove_all(scratchDir(), ignored);
    }
};

// Reads the handlers in the order of kSignals, so two results can be compared position by
// position. The null second argument makes sigaction report the current handler without changing
// it.
std::vector<void (*)(int)> signalHandlers() {
    std::vector<void (*)(int)> handlers;
    for (int signal : kSignals) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        handlers.push_back(current.sa_handler);
    }
    return handlers;
}

// The built desktop activity with the host's natives, started once per process.
const HostJava& hostJava() {
    // The order matters: the first handler snapshot comes before the VM exists, the capture is in
    // place before startJava can log, and the second snapshot follows the start. The static makes
    // later calls return this same result instead of starting again.
    static const HostJava shared = [] {
        HostJava h;
        h.leaderboard = (scratchDir() / "data" / "leaderboard.tsv").string();
        h.handlersBefore = signalHandlers();
        LogCapture log;
        const JavaStartEnvironment javaEnv;
        h.started = host::startJava(PELAGOR_TEST_ACTIVITY_JAR, h.leaderboard);
        h.startLog = log.take();
        h.handlersAfter = signalHandlers();
        return h;
    }();
    return shared;
}

using test_support::readFile;

// Trace events and handler calls, in the order they happened.
class Recorder : public engine::TraceSink {
public:
    // The fields arrive without their outer braces, which are added here, so an event without
    // arguments reads: trace java {"method":"Share","args":[]}.
    void record(std::string_view kind, const std::string& fields) override {
        seen.push_back("trace " + std::string(kind) + " {" + fields + "}");
    }
    // Swapping empties the list as it is handed over, so the next take holds just what happened
    // since this one.
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(seen);
        return taken;
    }
    // Public because the call handler set in SetUp appends to it too; two separate lists would
    // lose the order between trace and handler.
    std::vector<std::string> seen;
};

class JavaHostTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown.
        ASSERT_TRUE(hostJava().started) << "start-up log:" << joinLines(hostJava().startLog);
        std::error_code ignored;
        // Every test starts without a leaderboard file, though the folder may remain from an
        // earlier one. A file that is not there is no error.
        fs::remove(hostJava().leaderboard, ignored);
        engine::setTraceSink(&recorder);
        // The handler holds a pointer to this fixture object, and the trace sink points into it,
        // so TearDown has to take both away before the object is destroyed.
        host::setJavaCallHandler([this](const std::string& method, const std::vector<std::string>& args) {
            std::string call = "handler " + method;
            for (const std::string& arg : args) call += " " + arg;
            recorder.seen.push_back(call);
        });
        // Drops what was logged up to here, because tests compare the whole log.
        log.take();
    }
    void TearDown() override {
        engine::setTraceSink(nullptr);
        host::setJavaCallHandler({});
    }
    Recorder recorder;
    LogCapture log;
};

TEST_F(JavaHostTest, StartsQuietlyAndLeavesTheProcessSignalsAlone) {
    EXPECT_TRUE(hostJava().startLog.empty()) << joinLines(hostJava().startLog);
    EXPECT_TRUE(host::isJavaRunning());
    EXPECT_NE(engine::JniHelper::getJavaVM(), nullptr);
    // -Xrs: the JVM installs no handler of its own for these.
    EXPECT_EQ(hostJava().handlersAfter, hostJava().handlersBefore);
}

TEST_F(JavaHostTest, EveryOperationReachesTheHostTracedAndThenHandled) {
    // The second column is the Java method name the host sees. It differs from the C++ name in one
    // row: InApp arrives as PR_POLICY.
    struct Case {
        void (*call)();
        const char* method;
    };
    const Case cases[] = {
        {InterfaceJNI::showLeaderboards, "showLeaderboards"},
        {InterfaceJNI::IntertialCall, "IntertialCall"},
        {InterfaceJNI::IntertialCall_Video, "IntertialCall_Video"},
        {InterfaceJNI::BannerShow_Header, "BannerShow_Header"},
        {InterfaceJNI::BannerHide, "BannerHide"},
        {InterfaceJNI::BannerShow_Footer, "BannerShow_Footer"},
        {InterfaceJNI::TakeCamera, "TakeCamera"},
        {InterfaceJNI::deleteiumage, "deleteiumage"},
        {InterfaceJNI::PostOnFaceBook, "PostOnFaceBook"},
        {InterfaceJNI::PostOnTwitter, "PostOnTwitter"},
        {InterfaceJNI::PostOnEmail, "PostOnEmail"},
        {InterfaceJNI::Share, "Share"},
        {InterfaceJNI::MoreGame, "MoreGame"},
        {InterfaceJNI::InApp, "PR_POLICY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        c.call();
        // Comparing the whole list checks three things at once: the trace comes first, the handler
        // second, and nothing else happened. The take also clears the recorder for the next row.
        EXPECT_EQ(recorder.take(),
                  (std::vector<std::string>{"trace java {\"method\":\"" + std::string(c.method) + "\",\"args\":[]}",
                                            "handler " + std::string(c.method)}));
        // The lines before the last are left unchecked here; the assertion keeps back() from being
        // called on an empty list.
        const std::vector<std::string> lines = log.take();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Finish");
    }
    EXPECT_FALSE(fs::exists(hostJava().leaderboard));
}

TEST_F(JavaHostTest, SubmitscoreKeepsTheScoreInTheLocalLeaderboard) {
    EXPECT_EQ(InterfaceJNI::submitscore("42"), "submitted 42");
    // A score is traced but does not go to the call handler, unlike the operations in the test
    // above.
    EXPECT_EQ(recorder.take(), std::vector<std::string>{"trace java {\"method\":\"submitscore\",\"args\":[\"42\"]}"});
    EXPECT_TRUE(std::regex_match(readFile(hostJava().leaderboard),
                                 std::regex("42\t[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z\n")))
        << readFile(hostJava().leaderboard);

    // With the 42 from above this makes five entries. They come back highest first whatever the
    // order of submission, and the second 42 is kept as an entry of its own: 100, 42, 42, 7, 0.
    for (const char* score : {"7", "100", "0", "42"}) EXPECT_EQ(InterfaceJNI::submitscore(score), "submitted " + std::string(score));
    std::vector<int> scores;
    for (const host::LeaderboardEntry& entry : host::localLeaderboard()) {
        scores.push_back(entry.score);
        // A time such as 2024-01-02T03:04:05Z has 10 characters of date, the T, 8 of time and the
        // Z: 20.
        EXPECT_EQ(entry.when.size(), 20u) << entry.when;
    }
    EXPECT_EQ(scores, (std::vector<int>{100, 42, 42, 7, 0}));
    EXPECT_TRUE(log.take().empty());
    std::vector<std::string> files;
    // Lists the whole folder, so anything another test leaves there would fail this one.
    for (const auto& file : fs::directory_iterator(fs::path(hostJava().leaderboard).parent_path()))
        files.push_back(file.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"leaderboard.tsv"}) << "a temporary file was left behind";
}

// The leaderboard's folder may be one others can write (a store in a shared temporary
// folder): a link planted at the temporary names the file was once written through must not
// be followed, and the file it points at keeps its bytes.
TEST_F(JavaHostTest, SubmitscoreFollowsNoLinkPlantedAtATemporaryName) {
    const fs::path board(hostJava().leaderboard);
    fs::create_directories(board.parent_path());
    const fs::path victim = scratchDir() / "victim.txt";
    std::ofstream(victim, std::ios::binary) << "precious";
    const std::vector<fs::path> planted = {board.string() + ".tmp" + std::to_string(::getpid()), board.string() + ".new",
                                           board.string() + ".tmp"};
    for (const fs::path& link : planted) fs::create_symlink(victim, link);

    EXPECT_EQ(InterfaceJNI::submitscore("31"), "submitted 31");
    EXPECT_EQ(readFile(victim.string()), "precious");
    // symlink_status looks at the link itself, so this also fails if the link was replaced by an
    // ordinary file.
    for (const fs::path& link : planted) EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << link;
    ASSERT_EQ(host::localLeaderboard().size(), 1u);
    EXPECT_EQ(host::localLeaderboard()[0].score, 31);
    // The links lie in the folder that the test above lists completely, so they must go.
    for (const fs::path& link : planted) fs::remove(link);
    fs::remove(victim);
}

TEST_F(JavaHostTest, SubmitscoreRefusesWhatIsNotAScore) {
    // Nothing at all, a letter among digits, a sign without digits, and a number beyond the
    // 2147483647 that a 32-bit int can hold.
    for (const char* text : {"", "4x2", "-", "99999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(InterfaceJNI::submitscore(text), "refused");
        // The trace carries the text as it was given, so a refused call shows up there as well.
        EXPECT_EQ(recorder.take(), std::vector<std::string>{"trace java {\"method\":\"submitscore\",\"args\":[\"" +
                                                            std::string(text) + "\"]}"});
        EXPECT_EQ(log.take(), std::vector<std::string>{"java: submitscore '" + std::string(text) +
                                                       "' is not a score; not kept"});
    }
    // A refusal does not even create the file.
    EXPECT_FALSE(fs::exists(hostJava().leaderboard));
    EXPECT_TRUE(host::localLeaderboard().empty());
}

TEST_F(JavaHostTest, MalformedLeaderboardLinesAreSkippedLoggedOnceAndKept) {
    fs::create_directories(fs::path(hostJava().leaderboard).parent_path());
    // Two lines are entries: 12, and 30 despite its carriage return. Four are malformed: one
    // without a tab, one with no score, one whose score is x1, and the 5 with no time after it.
    // The empty line is not counted. The text ends without a newline, which matters for the
    // submission below.
    const std::string junk = "12\t2024-01-02T03:04:05Z\nnot a line\n\t2024\nx1\t2024\n30\t2024-05-06T07:08:09Z\r\n\n5\t";
    std::ofstream(hostJava().leaderboard, std::ios::binary) << junk;

    // The second read must give the same entries without logging the skipped lines again.
    for (int read = 0; read < 2; ++read) {
        const std::vector<host::LeaderboardEntry> entries = host::localLeaderboard();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].score, 30);
        EXPECT_EQ(entries[0].when, "2024-05-06T07:08:09Z");
        EXPECT_EQ(entries[1].score, 12);
    }
    EXPECT_EQ(log.take(), std::vector<std::string>{"java: leaderboard '" + hostJava().leaderboard +
                                                   "': skipped 4 malformed line(s)"});

    // The last line has no newline, so one must be added before the new entry; otherwise the two
    // would run together as one line starting with 5. The board then holds 30, 20 and 12.
    EXPECT_EQ(InterfaceJNI::submitscore("20"), "submitted 20");
    const std::string after = readFile(hostJava().leaderboard);
    EXPECT_EQ(after.substr(0, junk.size() + 1), junk + "\n") << "lines already there must be kept";
    EXPECT_EQ(host::localLeaderboard().size(), 3u);
}

TEST_F(JavaHostTest, ASecondStartChangesNothing) {
    // Java already runs, so the answer is true although the jar does not exist, and neither the
    // classpath nor the new leaderboard path is taken up.
    EXPECT_TRUE(host::startJava("/nowhere/pelagor-activity.jar", (scratchDir() / "other.tsv").string()));
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(InterfaceJNI::submitscore("9"), "submitted 9");
    EXPECT_TRUE(fs::exists(hostJava().leaderboard));
    EXPECT_FALSE(fs::exists(scratchDir() / "other.tsv"));
}

TEST(JavaHostClasspath, DefaultIsTheJarNextToTheExecutableElseTheInstalledOne) {
    // The process id keeps runs side by side apart.
    const fs::path root = fs::temp_directory_path() / ("pelagor-classpath-" + std::to_string(::getpid()));
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    // The paths are compared as text, so the expected one keeps its ".." unresolved. This check
    // has to come before the jar is put into bin, as that jar takes precedence.
    EXPECT_EQ(host::defaultActivityClasspath(bin.string()), (bin / ".." / "share" / "pelagor" / "pelagor-activity.jar").string());
    std::ofstream(bin / "pelagor-activity.jar") << "jar";
    EXPECT_EQ(host::defaultActivityClasspath(bin.string()), (bin / "pelagor-activity.jar").string());
    fs::remove_all(root);
}

// Start-up failures need a process of their own: a process can start Java only once.
// Each runs in a fresh child (threadsafe style re-executes the binary), reports its log on
// stderr and exits 0 when the checks held.
[[noreturn]] void finish(bool ok, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // _Exit skips static destructors and exit handlers, so the child ends without any clean-up of
    // its own; it need not flush stdio either, hence the flush before it.
    std::_Exit(ok ? 0 : 1);
}

// Body of a child process. After the failed start the bridge is still called: both calls must
// return, submitscore with an empty string, and log one line each.
void startWithoutAUsableClasspath(const std::string& classpath) {
    LogCapture log;
    const JavaStartEnvironment javaEnv;
    const bool started = host::startJava(classpath, "");
    InterfaceJNI::BannerHide();
    const std::string answer = InterfaceJNI::submitscore("1");
    finish(!started && !host::isJavaRunning() && answer.empty() && !engine::JniHelper::getJavaVM(), log.take());
}

TEST(JavaHostDeathTest, AMissingClasspathLeavesJavaOffWithOneLine) {
    // GoogleTest restores its flags after each test, so each death test sets the style itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is anchored at both ends and so covers the child's whole stderr: one line more
    // or less fails the test.
    EXPECT_EXIT(startWithoutAUsableClasspath("/nonexistent/pelagor-activity.jar"), testing::ExitedWithCode(0),
                "^java: activity classpath '/nonexistent/pelagor-activity.jar' not found \\('/nonexistent/"
                "pelagor-activity.jar' is missing\\); Java is off\n"
                "InterfaceJNI: no Java VM; BannerHide not called\n"
                "InterfaceJNI: no Java VM; submitscore not called\n$");
}

TEST(JavaHostDeathTest, AClasspathWithoutTheActivityLeavesJavaOffWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A folder that exists but holds no classes passes the check for a missing classpath and fails
    // later, when the class is looked up. Parent and child work out the same name, and nothing is
    // written into the folder.
    const fs::path emptyDir = fs::temp_directory_path() / "pelagor-bridge-empty-classpath";
    fs::create_directories(emptyDir);
    const std::string empty = emptyDir.string();
    EXPECT_EXIT(startWithoutAUsableClasspath(empty), testing::ExitedWithCode(0),
                "^java: class com/quorvane/pelagor/AppActivity not found in classpath '" + empty +
                    "'; Java is off\n"
                    "InterfaceJNI: no Java VM; BannerHide not called\n"
                    "InterfaceJNI: no Java VM; submitscore not called\n$");
}

// A leaderboard file that is there but cannot be read is left as it is: the score is not
// kept rather than the file replaced by one holding only the new score. Root reads anything,
// so the child gives up root first.
void submitToAnUnreadableLeaderboard(const std::string& path) {
    LogCapture log;
    bool ok = true;
    // The group goes first, because a process that has given up root may no longer change it.
    // Without root at the start nothing changes, as the file's mode shuts out its owner too.
    if (::geteuid() == 0) ok = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    const JavaStartEnvironment javaEnv;
    ok = ok && host::startJava(PELAGOR_TEST_ACTIVITY_JAR, path);
    // Leaves just the lines of the submission and the read for the parent's pattern.
    log.take();
    // The answer is "not kept" and not "refused": 20 is a valid score that could not be stored.
    ok = ok && InterfaceJNI::submitscore("20") == "not kept";
    ok = ok && host::localLeaderboard().empty();
    finish(ok, log.take());
}

TEST(JavaHostDeathTest, AnUnreadableLeaderboardIsNotReplaced) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again up to the death test: it takes the folder the parent made
    // (a fresh one of each run, so runs side by side never share it) from the environment.
    test_support::ScopedEnv env;
    const char* inherited = std::getenv("PELAGOR_TEST_UNREADABLE_DIR");
    const fs::path dir = inherited ? fs::path(inherited) : freshTempDir("pelagor-unreadable-board");
    // Has to be set before EXPECT_EXIT, so that the re-executed child inherits it.
    if (!inherited) env.set("PELAGOR_TEST_UNREADABLE_DIR", dir.string());
    fs::create_directories(dir);
    // mkdtemp gives access to the owner alone, so without this a child that gave up root would be
    // stopped at the folder and not at the file.
    fs::permissions(dir, fs::perms::all);  // the child may write its temporary file here
    const fs::path file = dir / "leaderboard.tsv";
    const std::string kept = "12\t2024-01-02T03:04:05Z\n";
    // The child comes through here too, when the file already has no permissions. Without root the
    // open fails and the file stays as it is; as root the same bytes are written again.
    std::ofstream(file, std::ios::binary) << kept;
    fs::permissions(file, fs::perms::none);
    EXPECT_EXIT(submitToAnUnreadableLeaderboard(file.string()), testing::ExitedWithCode(0),
                "^java: cannot read leaderboard '" + file.string() + "': Permission denied; score 20 not kept\n$");
    // The parent needs read access back to compare the contents.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readFile(file.string()), kept);
    fs::remove_all(dir);
}

// Body of a child process. Once the natives are unregistered, the activity's call into the host
// has no implementation and throws in Java. The answer "offline" with no exception pending shows
// that the activity dealt with it.
void callWithoutTheHostsNative() {
    LogCapture log;
    const JavaStartEnvironment javaEnv;
    bool ok = host::startJava(PELAGOR_TEST_ACTIVITY_JAR, "");
    JNIEnv* env = engine::JniHelper::getEnv();
    jclass activity = env->FindClass("com/quorvane/pelagor/AppActivity");
    ok = ok && activity && env->UnregisterNatives(activity) == JNI_OK;
    env->DeleteLocalRef(activity);
    // Drops the start-up lines; the expected output is BannerHide's alone, as submitscore logs
    // nothing here.
    log.take();
    InterfaceJNI::BannerHide();
    ok = ok && InterfaceJNI::submitscore("8") == "offline" && !env->ExceptionCheck();
    finish(ok, log.take());
}

TEST(JavaHostDeathTest, TheActivityReturnsNormallyWhenNoHostServesIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The method id is a pointer cut down to an int, so its value varies and can be negative.
    EXPECT_EXIT(callWithoutTheHostsNative(), testing::ExitedWithCode(0),
                "^Static AdsCall\nStatus: 0\njClass Located\\?\nWhat---\nmID: -?[0-9]+\nFinish\n$");
}

}  // namespace
}  // namespace bridge_test
