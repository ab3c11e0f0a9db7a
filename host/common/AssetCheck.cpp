/*
 * Finds out whether the asset folder is complete and words the error if it is not. The candidate
 * folders and the first missing name are worked out separately, and `missingAssetsMessage` joins
 * them into one text.
 */
#include "host/common/AssetCheck.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/common/Paths.h"

namespace fs = std::filesystem;

namespace host {

std::vector<std::string> assetDirCandidates(const std::string& exeDir) {
    // A set variable replaces the default folders; they are not tried after it.
    if (const char* env = std::getenv("PELAGOR_ASSETS"); env && *env) return {env};
    return {(fs::path(exeDir) / "assets").string(), (fs::path(installedDataDir(exeDir)) / "assets").lexically_normal().string()};
}

const std::vector<std::string>& expectedAssets() {
    // The included list becomes part of the program at compile time and is built once, on the
    // first call.
    static const std::vector<std::string> names{
#include "AssetNames.inc"
    };
    return names;
}

std::string firstMissingAsset(const std::string& dir) {
    for (const std::string& name : expectedAssets()) {
        const fs::path path = fs::path(dir) / name;
        std::error_code ec;
        // With the error code, a missing or forbidden path gives false instead of throwing.
        if (!fs::is_regular_file(path, ec)) return name;
        std::ifstream in(path, std::ios::binary);
        // Reading one byte proves more than opening does; an empty file also counts as missing.
        if (!in || in.peek() == std::ifstream::traits_type::eof()) return name;
    }
    return {};
}

std::string missingAssetsMessage(const std::vector<std::string>& searched, const std::string& dir, const std::string& missing) {
    std::string list;
    for (const std::string& folder : searched) list += (list.empty() ? "'" : ", '") + folder + "'";
    std::error_code ec;
    // A folder that exists points to a bad file; otherwise the folder itself is reported.
    std::string message = fs::is_directory(dir, ec) ? "cannot start: the game's files are missing or unreadable: '" + missing + "' is not readable in '" + dir + "'"
                                                    : "cannot start: the game's files are missing: there is no folder '" + dir + "' (first file needed: '" + missing + "')";
    message += " (folders searched: " + list + "; set PELAGOR_ASSETS to the asset folder, or reinstall)";
    return message;
}

}  // namespace host
