#pragma once
// A copy of the built asset pack made of links, with one file replaced: what a damaged
// installation looks like, without copying the pack. Point PELAGOR_ASSETS at `dir`.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace reliability {

class AssetFarm {
public:
    // Every file of the pack, `name` (a path inside it) replaced by `bytes`, or left out when
    // there are none.
    AssetFarm(const std::string& name, const std::optional<std::string>& bytes) {
        namespace fs = std::filesystem;
        char temp[] = "/tmp/pelagor-assets-XXXXXX";
        if (::mkdtemp(temp)) dir = temp;
        const fs::path pack(PELAGOR_ASSET_DIR);
        for (const auto& entry : fs::recursive_directory_iterator(pack)) {
            const fs::path relative = fs::relative(entry.path(), pack);
            const fs::path here = fs::path(dir) / relative;
            if (entry.is_directory()) {
                fs::create_directories(here);
            } else if (relative.string() != name) {
                fs::create_symlink(entry.path(), here);
            }
        }
        if (bytes) std::ofstream(fs::path(dir) / name, std::ios::binary) << *bytes;
        path = (fs::path(dir) / name).string();
    }
    ~AssetFarm() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    AssetFarm(const AssetFarm&) = delete;
    AssetFarm& operator=(const AssetFarm&) = delete;

    std::string dir;
    std::string path;  // the replaced file
};

// The pack's own bytes of `name`.
inline std::string packFile(const std::string& name) {
    std::ifstream in(std::string(PELAGOR_ASSET_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace reliability
