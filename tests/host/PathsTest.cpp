// Where the host looks for its files: the user's data folder by the XDG rules, the asset
// folder, and the files kept next to the store.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "host/common/Paths.h"
#include "tests/support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

using test_support::ScopedEnv;

// An environment value for ScopedEnv: nullptr is unset.
std::optional<std::string> value(const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; }

TEST(Paths, StoreFollowsXdgDataHomeWhenItIsAbsolute) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string store;
    };
    // An absolute XDG_DATA_HOME is used as it is; when it is empty, unset or relative, the path is
    // built from HOME and .local/share instead.
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/pelagor/progress.db"},
        {"", "/home/me", "/home/me/.local/share/pelagor/progress.db"},
        {nullptr, "/home/me", "/home/me/.local/share/pelagor/progress.db"},
        {"relative/dir", "/home/me", "/home/me/.local/share/pelagor/progress.db"},
    };
    for (const Case& c : cases) {
        const ScopedEnv env{{"XDG_DATA_HOME", value(c.xdg)}, {"HOME", value(c.home)}};
        EXPECT_EQ(host::defaultStorePath(), c.store) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(Paths, WithoutHomeTheAccountsFolderIsUsed) {
    const ScopedEnv env{{"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}};
    // The account's entry does not depend on HOME, so it gives an independent answer to compare
    // with. The result belongs to the C library and is not freed; it is null for a user id without
    // an entry.
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(host::userDataDir(), std::string(pw->pw_dir) + "/.local/share/pelagor");
}

TEST(Paths, AssetsComeFromTheEnvironmentTheBuildTreeOrThePrefix) {
    char pattern[] = "/tmp/pelagor-paths-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    // Two layouts side by side: an installed one, where a program in prefix/bin has its assets in
    // prefix/share/pelagor/assets, and a build tree with the assets right beside the program.
    fs::create_directories(root / "prefix" / "bin");
    fs::create_directories(root / "prefix" / "share" / "pelagor" / "assets");
    fs::create_directories(root / "build" / "assets");
    {
        // Unset first, because a value from the developer's own shell would win over both folders.
        const ScopedEnv env{{"PELAGOR_ASSETS", std::nullopt}};
        EXPECT_EQ(host::findAssetDir((root / "build").string()), (root / "build" / "assets").string());
        EXPECT_EQ(host::findAssetDir((root / "prefix" / "bin").string()),
                  (root / "prefix" / "share" / "pelagor" / "assets").string());
        // The path comes back although nothing is there, so a caller can't take a result as proof
        // that the folder exists.
        EXPECT_EQ(host::findAssetDir((root / "nowhere").string()), (root / "nowhere" / "assets").string())
            << "with no folder at all the build tree's path is named";
    }
    {
        // The variable wins even though build/assets exists, and its folder is not required to
        // exist.
        const ScopedEnv env{{"PELAGOR_ASSETS", "/my/assets"}};
        EXPECT_EQ(host::findAssetDir((root / "build").string()), "/my/assets");
    }
    {
        // An empty value counts as unset; otherwise the asset folder would be an empty path.
        const ScopedEnv env{{"PELAGOR_ASSETS", ""}};
        EXPECT_EQ(host::findAssetDir((root / "build").string()), (root / "build" / "assets").string());
    }
    fs::remove_all(root);
}

TEST(Paths, MakeParentDirCreatesTheStoresFolder) {
    char pattern[] = "/tmp/pelagor-paths-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string store = std::string(pattern) + "/a/b/progress.db";
    std::string error;
    ASSERT_TRUE(host::makeParentDir(store, error)) << error;
    EXPECT_TRUE(fs::is_directory(std::string(pattern) + "/a/b"));
    // The folders are made but not the store itself, which is left to whoever opens it.
    EXPECT_FALSE(fs::exists(store));
    EXPECT_TRUE(host::makeParentDir("progress.db", error)) << "a bare file name needs no folder";
    // A plain file now stands where a folder is needed, so creating the path fails whatever rights
    // the user running the tests has. The unnamed stream is closed at the end of this statement,
    // so the file is complete before the next call.
    std::ofstream(std::string(pattern) + "/file") << "x";
    EXPECT_FALSE(host::makeParentDir(std::string(pattern) + "/file/sub/progress.db", error));
    EXPECT_NE(error.find("cannot create the folder '"), std::string::npos) << error;
    fs::remove_all(pattern);
}

TEST(Paths, TheLeaderboardLivesNextToItsStore) {
    // The store's extension is dropped before the suffix goes on, so progress.db gives
    // progress-leaderboard.tsv; a store without an extension keeps its whole name.
    EXPECT_EQ(host::leaderboardPathFor("/data/pelagor/progress.db"), "/data/pelagor/progress-leaderboard.tsv");
    EXPECT_EQ(host::leaderboardPathFor("/tmp/x/store"), "/tmp/x/store-leaderboard.tsv");
}

TEST(Paths, ExecutableDirIsThisTestsFolder) {
    // Looks for the test program by its file name, so this check depends on the binary being
    // called host_tests.
    EXPECT_TRUE(fs::exists(fs::path(host::executableDir()) / "host_tests"));
}

}  // namespace
