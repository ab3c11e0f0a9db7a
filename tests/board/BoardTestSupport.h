#pragma once
// Shared by the board's test files: which backends they run on, and opening each.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BoardHarness.h"
#include "board/PostgresStorage.h"
#include "board/SqliteStorage.h"

namespace board_test {

inline bool underCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// The backend of a parameterised test: "sqlite" (a file in `folder`) or "postgresql" (a
// server started in `folder`). Skips, or under CI=true fails, when PostgreSQL is missing.
struct BackendUnderTest {
    std::unique_ptr<PostgresCluster> cluster;
    std::vector<std::string> serverArgs;  // what pelagor-board needs for it
    std::string sqlitePath;

    // Empty when the backend is ready; else why the test is skipped (under CI=true it has
    // failed as well).
    std::string start(const std::string& kind, const std::string& folder) {
        if (kind == "sqlite") {
            sqlitePath = folder + "/data/board.db";
            serverArgs = {"--data", folder + "/data"};
            return {};
        }
        cluster = std::make_unique<PostgresCluster>(folder + "/postgres");
        if (!cluster->available()) {
            if (underCi()) ADD_FAILURE() << "CI=true and no PostgreSQL: " << cluster->why();
            return "no PostgreSQL: " + cluster->why();
        }
        serverArgs = {"--db", cluster->uri()};
        return {};
    }
    std::unique_ptr<board::Storage> open() const {
        if (cluster) return std::make_unique<board::PostgresStorage>(cluster->uri());
        std::filesystem::create_directories(std::filesystem::path(sqlitePath).parent_path());
        return std::make_unique<board::SqliteStorage>(sqlitePath);
    }
};

inline std::string backendName(const testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace board_test
