// Replays and scripts from strangers: every way we know for an output to land on an input, an
// alias or a special file, and every limit, run as the game's player would run it — as an
// unprivileged user (uid 65534) in a scratch folder holding a player's data folder, an asset
// pack, the activity jar and a decoy file — and, when the test runs as root, as root too.
// Each is refused with exit status 2 and one short printable message, and nothing in the
// scratch folder changes (every file's bytes, every link's target, every entry's kind).
// One concern, kept whole past 500 lines: every case runs through the same scratch folder and check.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Scenario.h"

namespace {

namespace fs = std::filesystem;
using scenario::readFile;
using scenario::writeFile;

constexpr uid_t kNobody = 65534;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool ciWantsEverything() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

std::string findTool(const std::string& name) {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"})
        if (::access((std::string(dir) + "/" + name).c_str(), X_OK) == 0) return std::string(dir) + "/" + name;
    return {};
}

// ---- A child process ---------------------------------------------------------------------------

struct Child {
    std::vector<std::string> argv;
    std::vector<std::string> env;
    std::string cwd;
    std::optional<uid_t> user;           // run as this user (and its group), else as we are
    std::optional<rlim_t> maxFileBytes;  // RLIMIT_FSIZE, with SIGXFSZ ignored (a full disk)
};

struct Ended {
    int status = -1;  // exit status; 128 + N for signal N
    std::string stderrText;
    long peakKilobytes = 0;  // the child's peak resident memory
};

Ended runChild(const Child& c) {
    std::vector<char*> argv, envp;
    std::vector<std::string> args = c.argv, env = c.env;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Standard error through a pipe: a file-size limit of the child's must not cut it short.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return Ended{};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0) ::_exit(120);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(pipeFds[1], 2);
        if (c.maxFileBytes) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*c.maxFileBytes, *c.maxFileBytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
        }
        if (c.user) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(*c.user) != 0 || ::setuid(*c.user) != 0) ::_exit(122);
        }
        if (!c.cwd.empty() && ::chdir(c.cwd.c_str()) != 0) ::_exit(123);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(124);
    }
    ::close(pipeFds[1]);
    Ended ended;
    std::string errText;
    std::thread reader([&] {
        char chunk[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            errText.append(chunk, static_cast<std::size_t>(n));
        }
    });
    if (pid < 0) {
        reader.join();
        ::close(pipeFds[0]);
        return ended;
    }
    // A refusal is quick; old code could block on a FIFO for ever. Generous, then killed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    ::close(pipeFds[0]);
    ended.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    ended.stderrText = errText;
    ended.peakKilobytes = usage.ru_maxrss;
    return ended;
}

// ---- The scratch folder ------------------------------------------------------------------------

// A fresh folder under /tmp (readable by the unprivileged user whatever TMPDIR is):
//   xdg/pelagor/  the player's data: progress.db with progress, its leaderboard,
//                 desktop.conf, replays/old.replay, screenshots/old.png
//   assets/       a copy of the built pack      game.jar   a copy of the activity jar
//   decoy.txt     a file of nobody's           home/      HOME
class Scratch {
public:
    explicit Scratch(std::optional<uid_t> owner) {
        char name[] = "/tmp/pelagor-hostile-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        dir = name;
        data = dir + "/xdg/pelagor";
        fs::create_directories(data + "/replays");
        fs::create_directories(data + "/screenshots");
        fs::create_directories(dir + "/home");
        {
            scenario::Scenario maker;  // a real store file with progress in it
            maker.setStoreValue("CCC_Level", 17);
            maker.setStoreValue("CCC_Score3", 40);
            fs::copy_file(maker.storePath(), data + "/progress.db");
        }
        writeFile(data + "/progress-leaderboard.tsv", "name\t120\n");
        writeFile(data + "/desktop.conf", "fullscreen=0\nhint_seen=1\n");
        writeFile(data + "/replays/old.replay", "# pelagor 1.0.0 --window 64x48 --seed 1\nstep 0.016\n");
        writeFile(data + "/screenshots/old.png", "an old screenshot");
        fs::copy(PELAGOR_ASSET_DIR, dir + "/assets", fs::copy_options::recursive);
        fs::copy_file(std::string(PELAGOR_BINARY_DIR) + "/pelagor-activity.jar", dir + "/game.jar");
        writeFile(dir + "/decoy.txt", "somebody's file\n");
        if (owner) chownAll(*owner);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void chownAll(uid_t owner) const {
        ::lchown(dir.c_str(), owner, owner);
        for (const auto& entry : fs::recursive_directory_iterator(dir)) ::lchown(entry.path().c_str(), owner, owner);
    }

    // Every entry under the folder: its kind and, for a file, its bytes; for a link, its target.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            struct stat info {};
            if (::lstat(entry.path().c_str(), &info) != 0) continue;
            const std::string key = entry.path().string().substr(dir.size());
            if (S_ISREG(info.st_mode)) out[key] = "file:" + readFile(entry.path().string());
            else if (S_ISLNK(info.st_mode))
                out[key] = "link:" + fs::read_symlink(entry.path()).string();
            else
                out[key] = "kind:" + std::to_string(info.st_mode & S_IFMT);
        }
        return out;
    }

    std::vector<std::string> environment() const {
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dir + "/home", "XDG_DATA_HOME=" + dir + "/xdg",
                                        "XDG_CONFIG_HOME=" + dir + "/home/.config", "XDG_CACHE_HOME=" + dir + "/home/.cache",
                                        "TZ=UTC", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy", "PELAGOR_ASSETS=" + dir + "/assets"};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "ASAN_SYMBOLIZER_PATH"})
            if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
        return env;
    }

    std::string dir, data;
};

std::string escapedForFailure(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\n') out += "\\x" + std::to_string(byte);
        else
            out += c;
    }
    return out;
}

// One short printable line: no byte below 0x20 but its '\n', nothing past a few hundred bytes.
bool oneShortLine(const std::string& text) {
    if (text.empty() || text.back() != '\n' || text.size() > 1200) return false;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7f) return false;
    return true;
}

// ---- The table ---------------------------------------------------------------------------------

struct Attack {
    std::string name;
    std::string file;                                              // "attack.replay" (run with --replay) or "attack.script"
    std::function<std::string(const Scratch&)> text;               // the file's content
    std::function<std::vector<std::string>(const Scratch&)> args;  // after the game's path
    std::string message;                                           // what the one line on stderr contains
    std::function<void(const Scratch&)> plant;                     // links, FIFOs, sockets... made before the run
    bool rootOnly = false;                                         // needs root to set up (a bind mount, a device node)
    bool bindMount = false;                                        // run inside `unshare -m` after mounting data onto view
};

const std::string kHeader = "# pelagor 1.0.0 --window 64x48 --seed 1\n";

std::string replayWith(const std::string& lines) { return kHeader + "step 0.016\n" + lines; }

std::vector<std::string> replayArgs(const Scratch& s) { return {"--replay", s.dir + "/attack.replay"}; }
std::vector<std::string> scriptArgs(const Scratch& s, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--headless", "--script", s.dir + "/attack.script", "--activity-classpath",
                                     s.dir + "/game.jar", "--seed", "1"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

const std::string kPlainName =
    "expected a plain file name after 'screenshot' in a replay (at most 255 bytes, no '/', not starting with '.'; it is "
    "written into the --shots folder), got ";

std::vector<Attack> attacks() {
    std::vector<Attack> table;
    auto replay = [&](std::string name, std::string lines, std::string message) {
        table.push_back({std::move(name), "attack.replay", [lines](const Scratch&) { return replayWith(lines); }, replayArgs, std::move(message), {}, false, false});
    };
    auto script = [&](std::string name, std::function<std::string(const Scratch&)> text,
                      std::function<std::vector<std::string>(const Scratch&)> args, std::string message,
                      std::function<void(const Scratch&)> plant = {}, bool rootOnly = false) {
        table.push_back({std::move(name), "attack.script", std::move(text), std::move(args), std::move(message),
                         std::move(plant), rootOnly, false});
    };
    auto plainScript = [](std::string lines) { return [lines](const Scratch&) { return lines; }; };
    auto withTrace = [](std::string trace) {
        return [trace](const Scratch& s) {
            std::string t = trace;
            for (std::size_t at; (at = t.find("{dir}")) != std::string::npos;) t.replace(at, 5, s.dir);
            return scriptArgs(s, {"--trace", t});
        };
    };

    // 1. A replay's screenshot over the player's own files, by any relative name.
    replay("replay screenshot onto the progress store", "screenshot xdg/pelagor/progress.db\n",
           "attack.replay:3: " + kPlainName + "'xdg/pelagor/progress.db'");
    replay("replay screenshot by a home-relative name", "screenshot home/../xdg/pelagor/desktop.conf\n",
           kPlainName + "'home/../xdg/pelagor/desktop.conf'");
    replay("replay screenshot with a leading dot", "screenshot ..\n", kPlainName + "'..'");
    script(
        "script screenshot onto the player's store (another --store in use)",
        plainScript("frames 1\nscreenshot xdg/pelagor/progress.db\n"),
        [](const Scratch& s) { return scriptArgs(s, {"--store", s.dir + "/other.db"}); },
        "screenshot on line 2 'xdg/pelagor/progress.db' is the same file as the player's store");
    script(
        "script screenshot onto the leaderboard", plainScript("frames 1\nscreenshot xdg/pelagor/progress-leaderboard.tsv\n"),
        [](const Scratch& s) { return scriptArgs(s); }, "is the same file as the local leaderboard");
    script(
        "script screenshot onto desktop.conf", plainScript("frames 1\nscreenshot xdg/pelagor/desktop.conf\n"),
        [](const Scratch& s) { return scriptArgs(s); }, "is the same file as the desktop settings");
    script(
        "script screenshot onto a saved replay", plainScript("frames 1\nscreenshot xdg/pelagor/replays/old.replay\n"),
        [](const Scratch& s) { return scriptArgs(s); }, "is a file of the saved replays");

    // 2. The game's own open files through /proc and /dev.
    replay("replay screenshot /proc/self/fd/5", "screenshot /proc/self/fd/5\n", kPlainName + "'/proc/self/fd/5'");
    script("script screenshot /proc/self/fd/5", plainScript("frames 1\nscreenshot /proc/self/fd/5\n"), withTrace("{dir}/t.json"),
           "screenshot on line 2 '/proc/self/fd/5' is under /proc");
    script("script screenshot /dev/fd/5", plainScript("frames 1\nscreenshot /dev/fd/5\n"), withTrace("{dir}/t.json"),
           "screenshot on line 2 '/dev/fd/5' is under /dev");
    script("--trace /dev/stdout", plainScript("frames 1\n"), withTrace("/dev/stdout"), "--trace '/dev/stdout' is under /dev");
    script("--trace /proc/self/root/...", plainScript("frames 1\n"), withTrace("/proc/self/root{dir}/t.json"),
           "is under /proc");
    script("--trace /proc/<pid>/cwd/...", plainScript("frames 1\n"), withTrace("/proc/" + std::to_string(::getpid()) + "/cwd/t.json"),
           "is under /proc");
    script("a link in the scratch folder to /proc/self/fd/3", plainScript("frames 1\n"), withTrace("{dir}/fd3"), "is under /proc",
           [](const Scratch& s) { fs::create_symlink("/proc/self/fd/3", s.dir + "/fd3"); });
    script("a folder link to /proc/self", plainScript("frames 1\nscreenshot me/cwd/decoy.txt\n"), withTrace("{dir}/t.json"),
           "is under /proc", [](const Scratch& s) { fs::create_directory_symlink("/proc/self", s.dir + "/me"); });

    // 3. Other ways onto an input.
    script("--trace through a hard link to an asset kept outside the asset folder", plainScript("frames 1\n"),
           withTrace("{dir}/splash.jpg"), "splash.jpg' is a file of the asset folder", [](const Scratch& s) {
               fs::create_hard_link(s.dir + "/assets/BG_Splash_1_1-ipad.jpg", s.dir + "/splash.jpg");
           });
    script(
        "--record onto desktop.conf", plainScript("frames 1\n"),
        [](const Scratch& s) {
            return std::vector<std::string>{"--record", s.dir + "/xdg/pelagor/desktop.conf", "--activity-classpath",
                                            s.dir + "/game.jar"};
        },
        "desktop.conf' is the same file as the desktop settings");
    script("--trace onto the replay itself", plainScript("frames 1\n"), withTrace("{dir}/attack.script"),
           "is the same file as --script");
    script("--trace onto the jar", plainScript("frames 1\n"), withTrace("{dir}/game.jar"),
           "is the same file as the activity classpath");
    table.push_back({"--trace onto the store's future -wal through a bind mount", "attack.script", plainScript("frames 1\n"), withTrace("{dir}/view/progress.db-wal"), "is the same file as the player's store's wal file", {}, true, true});

    // Special files.
    script("--trace onto a FIFO", plainScript("frames 1\n"), withTrace("{dir}/fifo"), "is a FIFO, not a file",
           [](const Scratch& s) { ASSERT_EQ(::mkfifo((s.dir + "/fifo").c_str(), 0666), 0); });
    script("screenshot onto a socket", plainScript("frames 1\nscreenshot sock\n"), withTrace("{dir}/t.json"),
           "is a socket, not a file", [](const Scratch& s) {
               const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
               sockaddr_un address{};
               address.sun_family = AF_UNIX;
               std::snprintf(address.sun_path, sizeof address.sun_path, "%s/sock", s.dir.c_str());
               ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
               ::close(fd);
           });
    script(
        "--trace onto a device node", plainScript("frames 1\n"), withTrace("{dir}/null"), "is a device node, not a file",
        [](const Scratch& s) { ASSERT_EQ(::mknod((s.dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); }, true);
    script("--trace through a link to a device", plainScript("frames 1\n"), withTrace("{dir}/tty"), "is under /dev",
           [](const Scratch& s) { fs::create_symlink("/dev/tty", s.dir + "/tty"); });

    // 5. What reaches the terminal.
    replay("a screenshot name of escapes and 3,000 bytes",
           "screenshot /nonexistent/\x1b]0;owned\x07\x1b[2J" + std::string(3000, 'x') + "\n",
           kPlainName + "'/nonexistent/\\x1b]0;owned\\x07\\x1b[2J");

    // 6. Limits.
    table.push_back({"--window 16384x16384 in the header", "attack.replay", [](const Scratch&) { return std::string("# pelagor 1.0.0 --window 16384x16384 --seed 1\nscreenshot a.png\n"); }, replayArgs, "attack.replay:1: expected a recording's first line", {}, false, false});
    replay("frames 18446744073709551615", "frames 18446744073709551615\n",
           "attack.replay:3: expected a number of frames after 'frames' (a non-negative integer, at most 36288000)");
    replay("more game seconds than allowed", "wait 604800\nwait 1\n", "expected at most 604800 game seconds in all");
    table.push_back({"more commands than allowed", "attack.replay", [](const Scratch&) {
                         std::string text = kHeader;
                         for (int i = 0; i < 2'000'001; ++i) text += "state\n";
                         return text;
                     },
                     replayArgs,
                     "attack.replay:2000002: expected at most 2000000 commands, got one more",
                     {},
                     false,
                     false});
    table.push_back({"a file larger than allowed", "attack.replay", [](const Scratch&) { return kHeader + std::string((32u << 20) + 1, '#'); }, replayArgs, "attack.replay' is 33554473 bytes; a script or replay may be at most 33554432 bytes", {}, false, false});
    table.push_back({"--shots that is already there", "attack.replay", [](const Scratch&) { return replayWith("screenshot a.png\n"); }, [](const Scratch& s) { return std::vector<std::string>{"--replay", s.dir + "/attack.replay", "--shots", s.dir + "/home"}; }, "/home' is already there; expected a folder that does not exist yet", {}, false, false});
    return table;
}

TEST(HostileFiles, EveryAttackIsRefusedWithStatusTwoOneLineAndNothingChanged) {
    const bool root = ::geteuid() == 0;
    const std::string unshare = findTool("unshare"), mount = findTool("mount");
    for (const Attack& attack : attacks()) {
        std::vector<std::optional<uid_t>> users;
        if (root && !attack.bindMount) users.push_back(kNobody);
        if (root) users.push_back(std::nullopt);
        if (!root && !attack.rootOnly) users.push_back(std::nullopt);  // as ourselves
        if (users.empty()) continue;
        if (attack.bindMount && (unshare.empty() || mount.empty())) {
            EXPECT_FALSE(ciWantsEverything()) << "unshare and mount are needed for: " << attack.name;
            continue;
        }
        for (const std::optional<uid_t>& user : users) {
            SCOPED_TRACE(attack.name + (user ? " (uid 65534)" : " (as the test's user)"));
            const Scratch scratch(user);
            writeFile(scratch.dir + "/" + attack.file, attack.text(scratch));
            if (attack.plant) attack.plant(scratch);
            if (attack.bindMount) fs::create_directory(scratch.dir + "/view");
            if (user) scratch.chownAll(*user);
            const std::map<std::string, std::string> before = scratch.snapshot();

            Child child;
            child.argv = {scenario::pelagorBinary()};
            for (const std::string& arg : attack.args(scratch)) child.argv.push_back(arg);
            if (attack.bindMount) {
                std::string command = mount + " --bind '" + scratch.data + "' '" + scratch.dir + "/view' && exec";
                for (const std::string& arg : child.argv) command += " '" + arg + "'";
                child.argv = {unshare, "-m", "--propagation", "private", "/bin/sh", "-c", command};
            }
            child.env = scratch.environment();
            child.cwd = scratch.dir;
            child.user = user;
            const Ended ended = runChild(child);

            EXPECT_EQ(ended.status, 2) << escapedForFailure(ended.stderrText);
            EXPECT_TRUE(oneShortLine(ended.stderrText)) << escapedForFailure(ended.stderrText);
            EXPECT_EQ(ended.stderrText.rfind("pelagor: ", 0), 0u) << escapedForFailure(ended.stderrText);
            EXPECT_NE(ended.stderrText.find(attack.message), std::string::npos)
                << "expected: " << attack.message << "\ngot: " << escapedForFailure(ended.stderrText);
            EXPECT_TRUE(scratch.snapshot() == before) << "something in the scratch folder changed";
        }
    }
}

// A replay writes what it is asked for and nothing else: its trace, and its screenshots only
// in the folder made for them (--shots, else a new dated one in the working folder, named).
TEST(HostileFiles, AReplayWritesItsTraceAndItsShotsOnlyWhereItIsTold) {
    const Scratch scratch(std::nullopt);
    auto run = [&](const std::string& text, std::vector<std::string> more) {
        writeFile(scratch.dir + "/r.replay", text);
        Child child;
        child.argv = {scenario::pelagorBinary(), "--replay", scratch.dir + "/r.replay", "--activity-classpath",
                      scratch.dir + "/game.jar"};
        child.argv.insert(child.argv.end(), more.begin(), more.end());
        child.env = scratch.environment();
        child.cwd = scratch.dir;
        return runChild(child);
    };
    std::map<std::string, std::string> before = scratch.snapshot();
    const Ended plain = run(replayWith("state\n"), {"--trace", scratch.dir + "/t.json"});
    ASSERT_EQ(plain.status, 0) << plain.stderrText;
    EXPECT_EQ(plain.stderrText, "");
    std::map<std::string, std::string> after = scratch.snapshot();
    EXPECT_EQ(after.erase("/t.json"), 1u);
    after.erase("/r.replay");
    before.erase("/r.replay");
    EXPECT_TRUE(after == before) << "a replay without screenshots writes nothing but its trace";

    const Ended dated = run(replayWith("screenshot menu shot.png\n"), {});
    ASSERT_EQ(dated.status, 0) << dated.stderrText;
    const std::string said = "pelagor: --replay: the screenshots go to 'pelagor-shots-";
    ASSERT_EQ(dated.stderrText.rfind(said, 0), 0u) << dated.stderrText;
    const std::size_t open = dated.stderrText.find('\''), close = dated.stderrText.rfind('\'');
    const std::string folder = dated.stderrText.substr(open + 1, close - open - 1);
    EXPECT_TRUE(fs::is_regular_file(scratch.dir + "/" + folder + "/menu shot.png")) << folder;

    const Ended named = run(replayWith("screenshot a.png\n"), {"--shots", scratch.dir + "/shots"});
    ASSERT_EQ(named.status, 0) << named.stderrText;
    EXPECT_TRUE(fs::is_regular_file(scratch.dir + "/shots/a.png"));
    const std::string png = readFile(scratch.dir + "/shots/a.png");
    EXPECT_EQ(png.substr(1, 3), "PNG");
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(scratch.dir + "/shots")) entries += entry.exists();
    EXPECT_EQ(entries, 1u) << "nothing but the shot";
}

// A replay is read as it runs: 5 M lines are refused at once without being read, and a long
// one within the limits plays in the memory of a short one.
TEST(HostileFiles, LongReplaysAreRefusedOrPlayedInFlatMemory) {
    const Scratch scratch(std::nullopt);
    auto replayOf = [&](const std::string& name, std::size_t steps) {
        std::string text = kHeader;
        text.reserve(text.size() + steps * 17);
        for (std::size_t i = 0; i < steps; ++i) text += "step 0.016666668\n";
        writeFile(scratch.dir + "/" + name, text);
        text.clear();
        text.shrink_to_fit();
        Child child;
        child.argv = {scenario::pelagorBinary(), "--replay", scratch.dir + "/" + name};
        child.env = scratch.environment();
        child.cwd = scratch.dir;
        const Ended ended = runChild(child);
        fs::remove(scratch.dir + "/" + name);
        return ended;
    };
    const Ended huge = replayOf("huge.replay", 5'000'000);
    EXPECT_EQ(huge.status, 2) << huge.stderrText;
    EXPECT_NE(huge.stderrText.find("huge.replay' is 85000040 bytes; a script or replay may be at most 33554432 bytes"),
              std::string::npos)
        << huge.stderrText;
    const Ended shortOne = replayOf("short.replay", 20'000);
    const Ended longOne = replayOf("long.replay", 1'800'000);  // 30 MB: within the limits
    ASSERT_EQ(shortOne.status, 0) << shortOne.stderrText;
    ASSERT_EQ(longOne.status, 0) << longOne.stderrText;
    // Kept whole, 1.8 M commands took over 250 MB more than 20 k did. A sanitizer's allocator
    // keeps books of its own that grow with the run, so memory is only compared without one.
    if (kSanitized) return;
    EXPECT_LT(longOne.peakKilobytes - shortOne.peakKilobytes, 16 * 1024)
        << "peak resident memory: " << shortOne.peakKilobytes << " kB for 20 k steps, " << longOne.peakKilobytes
        << " kB for 1.8 M";
    EXPECT_LT(huge.peakKilobytes, shortOne.peakKilobytes + 16 * 1024) << "refused without being read";
}

// A trace that stops being written (here a file-size limit, as a full disk would) is a run
// whose record is lost: it ends with status 1, and says so once.
TEST(HostileFiles, ATraceThatFailsMidRunEndsWithStatusOne) {
    const Scratch scratch(std::nullopt);
    writeFile(scratch.dir + "/attack.script", "frames 2\nstate\n");
    Child child;
    child.argv = {scenario::pelagorBinary()};
    for (const std::string& arg : scriptArgs(scratch, {"--trace", scratch.dir + "/t.json", "--store", scratch.dir + "/s.db"}))
        child.argv.push_back(arg);
    child.env = scratch.environment();
    child.cwd = scratch.dir;
    child.maxFileBytes = 200;
    const Ended ended = runChild(child);
    EXPECT_EQ(ended.status, 1) << ended.stderrText;
    EXPECT_NE(ended.stderrText.find("pelagor: trace: cannot write to '" + scratch.dir + "/t.json': File too large\n"),
              std::string::npos)
        << ended.stderrText;
}

// Whatever a name holds, what the game says of it is quoted: escapes written out, cut short.
// Neither of these is refused (a shot that cannot be written and a store that cannot be made
// are said and the run goes on), but neither reaches the terminal raw.
TEST(HostileFiles, MessagesQuoteTheNamesAndTheLibrariesText) {
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J" + std::string(3000, 'x');
    const Scratch scratch(std::nullopt);
    writeFile(scratch.dir + "/attack.script", "frames 1\nscreenshot /nonexistent/" + hostile + "\n");
    Child child;
    child.argv = {scenario::pelagorBinary()};
    for (const std::string& arg :
         scriptArgs(scratch, {"--trace", scratch.dir + "/t.json", "--store", scratch.dir + "/decoy.txt/" + hostile + "/p.db"}))
        child.argv.push_back(arg);
    child.env = scratch.environment();
    child.cwd = scratch.dir;
    const Ended ended = runChild(child);
    EXPECT_EQ(ended.status, 0) << escapedForFailure(ended.stderrText);
    EXPECT_EQ(ended.stderrText.find('\x1b'), std::string::npos) << escapedForFailure(ended.stderrText);
    EXPECT_EQ(ended.stderrText.find('\x07'), std::string::npos) << escapedForFailure(ended.stderrText);
    EXPECT_NE(ended.stderrText.find("host: cannot open the store '"), std::string::npos) << escapedForFailure(ended.stderrText);
    EXPECT_NE(ended.stderrText.find("host: screenshot '/nonexistent/\\x1b]0;owned\\x07\\x1b[2J"), std::string::npos)
        << escapedForFailure(ended.stderrText);
    std::size_t lineStart = 0;
    for (std::size_t end; (end = ended.stderrText.find('\n', lineStart)) != std::string::npos; lineStart = end + 1)
        EXPECT_LT(end - lineStart, 1200u) << escapedForFailure(ended.stderrText.substr(lineStart, 200));
    const std::string trace = readFile(scratch.dir + "/t.json");
    EXPECT_EQ(trace.find(hostile.substr(0, 12)), std::string::npos) << "the trace quotes too";
}

}  // namespace
