#pragma once
// Comparing what X shows with the frame the game drew: the frame's own screenshot against a
// screenshot of the screen (or of the window), probe by probe through where the frame is
// shown, and the bars around it.

#include <SDL.h>

#include <string>

#include "tests/sdl/SdlTestSupport.h"

namespace desktop_test {

struct Comparison {
    int probes = 0, matched = 0;
    std::string misses;  // the first few, for the failure message
};

// Probes a grid of `grid` x `grid` points of `frame` (away from its very edge) against the
// same points of `screen`, where the frame is shown in `shown` (screen picture pixels). Each
// probe compares small means, so scaling's smoothing does not count as a difference.
Comparison compareShown(const sdl_test::Picture& frame, const sdl_test::Picture& screen, SDL_FRect shown, int grid = 9);

// Whether the parts of `screen` outside `shown` (the letterbox bars, when there are any) are
// black; `area` is the part of the screen the window covers.
bool barsAreBlack(const sdl_test::Picture& screen, SDL_FRect shown, SDL_Rect area, std::string& where);

}  // namespace desktop_test
