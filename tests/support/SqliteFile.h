#pragma once
// A store file worked on from outside the game, through SQLite itself, the way the `sqlite3`
// tool would: to plant rows, damage a table or change the schema before a run.
//
//     test_support::execute(store, "UPDATE settings SET value = 7 WHERE key = 'CCC_Level'");

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace test_support {

// Runs the statements on the file (made when missing); a failure fails the test with SQLite's
// message.
inline void execute(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

}  // namespace test_support
