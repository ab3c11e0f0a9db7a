#pragma once
// Temporaries a killed game leaves behind. Files the game replaces as a whole (SafeFile.h:
// desktop.conf, the leaderboard, F9's replays) are written to "<file>.XXXXXX" first and
// renamed; a kill between the two leaves the temporary for good. At start the runner removes
// those of its own files: regular files, not links, of this user, named exactly "<name>." and
// six letters or digits, and older than `kLeftoverAge` (a game running beside this one may
// be writing one of its own right now).

#include <chrono>
#include <string>

namespace host {

inline constexpr std::chrono::seconds kLeftoverAge{10};

// Removes the leftover temporaries of `file` ("<file>.XXXXXX") in its folder.
void removeLeftoversOf(const std::string& file);
// Removes the leftover temporaries of every "*<extension>" file in `folder`
// ("pelagor-1.replay.XXXXXX" for ".replay").
void removeLeftoversIn(const std::string& folder, const std::string& extension);

}  // namespace host
