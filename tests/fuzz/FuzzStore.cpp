// A store file of any bytes: opened (or refused, untouched), then every key read and, when it
// opened, written and read back.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Log.h"
#include "platform/sqlite/SqliteStore.h"
#include "tests/support/Files.h"

namespace {

std::string folder() {
    static const std::string dir = [] {
        char name[] = "/tmp/pelagor-fuzz-store-XXXXXX";
        return std::string(::mkdtemp(name) ? name : "/tmp");
    }();
    return dir;
}

using test_support::readFile;

const char* const kKeys[] = {"InitFirst", "IsFirstAttttttt", "SoundOn", "CCC_Level", "CCC_Bullet1", "CCC_Score1",
                             "CCC_Score22", "CCC_TotalScore", "no such key"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const engine::SinkId quiet = engine::addLogSink([](std::string_view) {});
    (void)quiet;
    const std::string path = folder() + "/progress.db";
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary) << bytes;

    std::string error;
    std::unique_ptr<platform::SqliteStore> store = platform::SqliteStore::open(path, error);
    if (!store) {
        if (readFile(path) != bytes) std::abort();  // a refused file is left exactly as it was
        return 0;
    }
    for (const char* key : kKeys) {
        (void)store->getInt(key);
        (void)store->getBool(key);
    }
    store->setInt("CCC_Level", 7);
    if (store->getInt("CCC_Level") != 7) std::abort();
    store->flush();
    return 0;
}
