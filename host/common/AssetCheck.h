#pragma once
// Whether the game's files are there before it starts: a game without its pictures would
// show a black window (and a headless run would say nothing), so the host checks the asset
// folder against the list of files the build put there (assets/manifest.tsv) and stops with
// one message when one is missing or unreadable.

#include <string>
#include <vector>

namespace host {

// The folders findAssetDir (Paths.h) tries, in its order: $PELAGOR_ASSETS alone when it is set
// and not empty; else <exeDir>/assets and installedDataDir(exeDir)/assets.
std::vector<std::string> assetDirCandidates(const std::string& exeDir);

// The game's asset files, relative to the asset folder ("fonts/Britannic Bold.ttf", ...).
const std::vector<std::string>& expectedAssets();

// The first expected file that `dir` lacks or that cannot be read; empty when all are there.
std::string firstMissingAsset(const std::string& dir);

// The message for a game that cannot start: names the folders searched and the file.
std::string missingAssetsMessage(const std::vector<std::string>& searched, const std::string& dir, const std::string& missing);

}  // namespace host
