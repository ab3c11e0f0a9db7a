#pragma once
// Where the host finds its files: the executable's folder, the assets, the default progress
// store and the files kept next to it.

#include <string>

namespace host {

// The folder of the running executable (from /proc/self/exe; "." when it cannot be read).
std::string executableDir();

// The installed game's data folder (its assets, the activity jar) as seen from the folder of
// the installed executable: `<exeDir>/../share/pelagor` for the usual layout. The build
// derives the relative part from the install folders (GNUInstallDirs), so it is the one place
// that knows it. Not normalised: callers that show it normalise it.
std::string installedDataDir(const std::string& exeDir);

// The asset folder: $PELAGOR_ASSETS when set and not empty; else `<exeDir>/assets` (the
// build tree); else `installedDataDir(exeDir)/assets` (an installed prefix). When none of
// these exists the build tree's path is returned, so the game's load errors name it.
std::string findAssetDir(const std::string& exeDir);

// The user's data folder for the game: $XDG_DATA_HOME/pelagor when XDG_DATA_HOME is an
// absolute path, else $HOME/.local/share/pelagor (HOME from the password database when
// unset). Empty when no home folder is known.
std::string userDataDir();

// The default progress store, `userDataDir()/progress.db`; empty when there is no data dir.
std::string defaultStorePath();

// Creates the folder that will hold `filePath` (and its parents). False with a reason.
bool makeParentDir(const std::string& filePath, std::string& error);

// The local leaderboard kept next to a store: "<folder>/<store name without extension>-leaderboard.tsv".
std::string leaderboardPathFor(const std::string& storePath);

// The local date and time as the game stamps the files it names after the moment they are made
// ("20261226-064512": screenshots, replays, a replay's screenshot folder).
std::string localTimeStamp();

}  // namespace host
