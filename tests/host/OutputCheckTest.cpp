// Outputs onto inputs: the check itself on real files, and `pelagor` refusing such a run
// before it opens or writes anything.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/common/OutputCheck.h"
#include "tests/support/Scenario.h"

namespace {

namespace fs = std::filesystem;

using scenario::readFile;
using scenario::writeFile;

// Gives each test its own temporary folder with real files in it, because links, inodes and file
// kinds can't be checked on made-up names. `clash` runs the check against one fixed set of inputs.
class OutputCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/pelagor-outputs-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir = name;
        fs::create_directories(dir + "/assets");
        fs::create_directories(dir + "/sub");
        writeFile(dir + "/p.db", "store");
        writeFile(dir + "/run.script", "wait 1\n");
        writeFile(dir + "/assets/Fish.png", "picture");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Returns the refusal message, or an empty string when the outputs are fine. SetUp makes no
    // p.db-wal, so one input is a path with no file behind it. The `true` marks the asset folder
    // as a folder, whose files count as inputs too.
    std::string clash(const std::vector<host::RunFile>& outputs) const {
        const std::vector<host::RunFile> inputs = {
            {"--store", path("p.db")}, {"the store's wal file", path("p.db-wal")}, {"--script", path("run.script")}, {"the asset folder", path("assets"), true}};
        return host::findOutputClash(inputs, outputs);
    }
    std::string dir;
};

TEST_F(OutputCheck, AnOutputThatIsAnInputOrAnotherOutputUnderAnyNameIsRefused) {
    // A hard link has a path of its own that leads nowhere else, so it can be recognised as the
    // store by its inode but not by resolving names.
    fs::create_hard_link(path("p.db"), path("hard.db"));
    fs::create_symlink(path("p.db"), path("link.db"));
    // A relative target is looked up from the folder the link is in, so this goes to link.db and
    // from there to p.db.
    fs::create_symlink("link.db", path("link-to-link.db"));
    // The wal file does not exist, so there is no inode to compare. The link still has to be
    // followed to its target, because writing through it would create that very file.
    fs::create_symlink(path("p.db-wal"), path("dangling-to-wal"));
    // Together with the next line this puts one link in the folder part and another at the end:
    // via/inner.db is sub/inner.db, which is p.db.
    fs::create_directory_symlink(path("sub"), path("via"));
    fs::create_symlink(path("p.db"), path("sub/inner.db"));
    const std::string store = "'" + path("p.db") + "'";
    struct Case {
        std::vector<host::RunFile> outputs;
        std::string message;
    };
    // Messages quote the output as it was given, not as resolved. In the last case neither output
    // is an input and t.json does not exist yet, but sub/../t.json comes down to the same path,
    // and the later of the two outputs is the one refused.
    const Case cases[] = {
        {{{"--trace", path("p.db")}}, "--trace '" + path("p.db") + "' is the same file as --store " + store},
        {{{"--trace", path("sub/../p.db")}}, "--trace '" + path("sub/../p.db") + "' is the same file as --store " + store},
        {{{"--trace", path("hard.db")}}, "--trace '" + path("hard.db") + "' is the same file as --store " + store},
        {{{"--trace", path("link-to-link.db")}},
         "--trace '" + path("link-to-link.db") + "' is the same file as --store " + store},
        {{{"--trace", path("via/inner.db")}}, "--trace '" + path("via/inner.db") + "' is the same file as --store " + store},
        {{{"--trace", path("dangling-to-wal")}},
         "--trace '" + path("dangling-to-wal") + "' is the same file as the store's wal file '" + path("p.db-wal") + "'"},
        {{{"screenshot on line 3", path("run.script")}},
         "screenshot on line 3 '" + path("run.script") + "' is the same file as --script '" + path("run.script") + "'"},
        {{{"screenshot on line 2", path("assets/Fish.png")}},
         "screenshot on line 2 '" + path("assets/Fish.png") + "' is a file of the asset folder '" + path("assets") + "'"},
        {{{"--trace", path("t.json")}, {"screenshot on line 9", path("sub/../t.json")}},
         "screenshot on line 9 '" + path("sub/../t.json") + "' is the same file as --trace '" + path("t.json") + "'"},
    };
    for (const Case& c : cases) EXPECT_EQ(clash(c.outputs), c.message + "; nothing was opened or written");
}

// Whatever the inputs: aliases of /proc, /dev and /sys, and files that are no files.
TEST_F(OutputCheck, AliasesAndSpecialFilesAreRefused) {
    // This is the process's own standard output under an ordinary name, so a trace sent there
    // would mix with whatever is printed.
    fs::create_symlink("/proc/self/fd/1", path("fd1"));
    fs::create_directory_symlink("/proc/self", path("me"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // The path lies outside the asset folder, so the match has to come from comparing the file
    // itself with the files in that folder.
    fs::create_hard_link(path("assets/Fish.png"), path("fish-elsewhere.png"));
    struct Case {
        std::string output;
        std::string message;
    };
    // /proc/self/root leads back to the ordinary root folder, so that case is refused for its way
    // through /proc, not for where it ends. fd1 and me/cwd show the opposite: nothing in the given
    // name says /proc until the links are followed.
    const Case cases[] = {
        {"/dev/stdout", "is under /dev"},
        {"/proc/self/root" + path("t.json"), "is under /proc"},
        {"/sys/kernel/x", "is under /sys"},
        {path("fd1"), "is under /proc"},
        {path("me/cwd/t.json"), "is under /proc"},
        {path("fifo"), "is a FIFO, not a file"},
        {path("sub"), "is a folder, not a file"},
        {path("fish-elsewhere.png"), "is a file of the asset folder '" + path("assets") + "'"},
    };
    const std::string kernel = " (a process's, device's or the kernel's file, not one of its own)";
    for (const Case& c : cases) {
        // rfind with position 0 can match at the very start alone, so it is a "starts with" test.
        // It adds the longer explanation to the /dev, /proc and /sys cases and leaves the others
        // as they stand.
        const std::string message = c.message.rfind("is under", 0) == 0 ? c.message + kernel : c.message;
        EXPECT_EQ(clash({{"--trace", c.output}}), "--trace '" + c.output + "' " + message + "; nothing was opened or written");
    }
}

// Once open, an output is looked at again by its inode: the files the process holds open.
TEST_F(OutputCheck, AnOpenOutputThatIsAFileTheProcessHoldsIsRefused) {
    // `held` plays a file the game already has open, and `again` is a second descriptor on the
    // same inode, as an output would be if it had slipped past the check by name. O_EXCL makes
    // sure `fresh` is a file created here.
    const int held = ::open(path("p.db").c_str(), O_RDONLY | O_CLOEXEC);
    const int again = ::open(path("p.db").c_str(), O_WRONLY | O_CLOEXEC);
    const int fresh = ::open(path("fresh.png").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_GE(again, 0);
    ASSERT_GE(fresh, 0);
    // Nothing exists at path("x") and the input list is empty, so the match can come from the
    // descriptor alone. The message still names p.db, the file that is held.
    EXPECT_EQ(host::checkOpenedOutput(again, {"screenshot on line 2", path("x")}, {}),
              "screenshot on line 2 '" + path("x") + "' is the same file as one the game has open ('" + path("p.db") +
                  "'); nothing was opened or written");
    // `fresh` is itself among the process's open files, so the check must not take an output for a
    // clash with its own descriptor.
    EXPECT_EQ(host::checkOpenedOutput(fresh, {"--trace", path("fresh.png")}, {{"the asset folder", path("assets"), true}}), "");
    ::close(held);
    ::close(again);
    ::close(fresh);
}

TEST_F(OutputCheck, OutputsOfTheirOwnAreFine) {
    // p.db.png merely begins with the store's name, so names have to be compared whole.
    EXPECT_EQ(clash({{"--trace", path("t.json")},
                     {"screenshot on line 1", path("shot.png")},
                     {"screenshot on line 2", path("assets/new.png")},  // not an asset: nothing is there
                     {"screenshot on line 3", path("p.db.png")}}),
              "");
}

// The whole game: saved progress survives a run whose trace names the store, and a script
// survives a trace or a screenshot named after it.
TEST(OutputsOntoInputs, ARunWhoseOutputIsAnInputExitsTwoAndTouchesNothing) {
    scenario::Scenario s;
    s.setStoreValue("CCC_Level", 17);
    s.setStoreValue("CCC_Score3", 40);
    // The store and the script are kept as bytes before the first run, so that a change of any
    // kind shows, not just a lost value.
    const std::string store = readFile(s.storePath());
    const std::string script = s.directory() + "/play.script";
    writeFile(script, "wait 1\nscreenshot " + s.storePath() + "\n");
    const std::string scriptText = readFile(script);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The last case has no --trace: its clash is inside the script, so the script has to be read
    // through for its outputs before the game starts.
    const Case cases[] = {
        {{"--headless", "--store", s.storePath(), "--trace", s.storePath()},
         "--trace '" + s.storePath() + "' is the same file as --store '" + s.storePath() + "'"},
        {{"--headless", "--store", s.directory() + "/other.db", "--script", script, "--trace", script},
         "--trace '" + script + "' is the same file as --script '" + script + "'"},
        {{"--headless", "--store", s.storePath(), "--script", script},
         "screenshot on line 2 '" + s.storePath() + "' is the same file as --store '" + s.storePath() + "'"},
    };
    for (const Case& c : cases) {
        const scenario::Run r = s.runRaw(c.args);
        EXPECT_EQ(r.exitStatus, 2) << r.describe();
        EXPECT_EQ(r.stderrText, "pelagor: " + c.message + "; nothing was opened or written\n");
        EXPECT_EQ(readFile(s.storePath()), store) << "the saved progress is untouched";
        EXPECT_EQ(readFile(script), scriptText) << "the script is untouched";
        // The second case names this as its store. That it is still missing shows the run was
        // refused before a store was made.
        EXPECT_FALSE(fs::exists(s.directory() + "/other.db"));
    }
    EXPECT_EQ(s.storeValue("CCC_Level"), 17);
}

}  // namespace
