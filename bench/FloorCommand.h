#pragma once
// The command line of the start-up floor (bench/floor/StartupFloor.cpp) that bench_Startup and
// bench_Quit hold the game against: the same window or headless start, the activity jar, the
// asset folder and the first screen's pictures. With `quit` the floor leaves as a program that
// cleans up after itself does once its first frame is up.

#include <string>
#include <vector>

#include "game/app/GameApplication.h"

namespace bench {

inline std::vector<std::string> floorCommand(bool window, bool quit) {
    std::vector<std::string> args = {std::string(PELAGOR_BINARY_DIR) + "/bench/bench_StartupFloor"};
    if (quit) args.push_back("--quit");
    if (window) args.insert(args.end(), {"window", "1024", "768"});
    else
        args.push_back("headless");
    args.push_back(std::string(PELAGOR_BINARY_DIR) + "/pelagor-activity.jar");
    args.push_back(PELAGOR_ASSET_DIR);
    for (const std::string& picture : PelagorFirstScreenPictures()) args.push_back(picture);
    return args;
}

}  // namespace bench
