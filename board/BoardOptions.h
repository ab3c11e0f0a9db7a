#pragma once
// The command line of pelagor-board (usage() has every option and its default).

#include <string>
#include <vector>

#include "board/Server.h"
#include "board/Verifier.h"

namespace board {

struct BoardOptions {
    std::string data;     // folder of board.db (SQLite)
    std::string db;       // postgresql://... instead
    std::string game;     // the pelagor that verifies replays; default: beside this program
    std::string scratch;  // where each verification's working folder is made; default: $TMPDIR or /tmp
    ServerSettings server;
    VerifierLimits limits;
    bool help = false;
};

// False with "OPTION: expected ..., got ..." in `error` for a bad command line.
bool parseBoardOptions(const std::vector<std::string>& args, BoardOptions& out, std::string& error);
std::string boardUsage();

}  // namespace board
