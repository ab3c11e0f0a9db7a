#pragma once
// The colours every panel the window draws over the game shares (message boxes, pages, the
// help, the settings panel, the prompts), so they read as one family.

#include <SDL.h>

namespace host::palette {

inline constexpr SDL_Color kDim{0, 0, 0, 150};  // over the game behind a panel
inline constexpr SDL_Color kPanel{11, 34, 54, 240};
inline constexpr SDL_Color kEdge{120, 200, 255, 255};
inline constexpr SDL_Color kTitle{255, 214, 102, 255};
inline constexpr SDL_Color kText{240, 248, 255, 255};
inline constexpr SDL_Color kFaint{150, 190, 215, 255};  // headings of columns
inline constexpr SDL_Color kButton{23, 90, 134, 255};

}  // namespace host::palette
