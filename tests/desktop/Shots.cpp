/*
 * Compares pictures by averaged samples instead of pixel by pixel, so scaling and small changes do
 * not count as faults. One check maps a grid of frame positions to where the frame is shown on the
 * screen and counts the colours that agree; the other samples the bars around the shown frame.
 * Both also return text on what differed, for the test's message.
 */
#include "tests/desktop/Shots.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace desktop_test {

Comparison compareShown(const sdl_test::Picture& frame, const sdl_test::Picture& screen, SDL_FRect shown, int grid) {
    Comparison c;
    std::ostringstream misses;
    for (int i = 0; i < grid; ++i) {
        for (int j = 0; j < grid; ++j) {
            // Samples sit in the middle of their grid cells, so none falls on the frame's edge:
            // with 10 cells over 1024 pixels the first is at 51.2.
            const float fx = (static_cast<float>(i) + 0.5f) / static_cast<float>(grid) * static_cast<float>(frame.width());
            const float fy = (static_cast<float>(j) + 0.5f) / static_cast<float>(grid) * static_cast<float>(frame.height());
            const int sx = static_cast<int>(std::lround(shown.x + fx * shown.w / static_cast<float>(frame.width())));
            const int sy = static_cast<int>(std::lround(shown.y + fy * shown.h / static_cast<float>(frame.height())));
            const float scale = shown.w / static_cast<float>(frame.width());
            const sdl_test::Rgb want = frame.mean(static_cast<int>(fx), static_cast<int>(fy), 3);
            // The averaged patch shrinks or grows with the shown frame, so both sides cover the
            // same part of the image, but never below 1.
            const sdl_test::Rgb got = screen.mean(sx, sy, std::max(1, static_cast<int>(std::lround(3 * scale))));
            ++c.probes;
            if (sdl_test::near(want, got, 40)) {
                ++c.matched;
            } else if (c.probes - c.matched <= 4) {
                misses << "frame (" << static_cast<int>(fx) << ", " << static_cast<int>(fy) << ") " << want << " shown at (" << sx << ", " << sy
                       << ") " << got << "; ";
            }
        }
    }
    c.misses = misses.str();
    return c;
}

bool barsAreBlack(const sdl_test::Picture& screen, SDL_FRect shown, SDL_Rect area, std::string& where) {
    // Rounded outwards, so a pixel the frame covers only in part counts as frame and not as bar.
    const int left = static_cast<int>(std::floor(shown.x)) - area.x, right = area.x + area.w - static_cast<int>(std::ceil(shown.x + shown.w));
    const int top = static_cast<int>(std::floor(shown.y)) - area.y, bottom = area.y + area.h - static_cast<int>(std::ceil(shown.y + shown.h));
    auto probe = [&](int x, int y) {
        const sdl_test::Rgb c = screen.mean(x, y, 2);
        if (sdl_test::isBlack(c)) return true;
        std::ostringstream out;
        out << "(" << x << ", " << y << ") is " << c;
        where = out.str();
        return false;
    };
    for (int k = 1; k < 6; ++k) {
        const int y = area.y + area.h * k / 6, x = area.x + area.w * k / 6;
        // Bars of 8 pixels or less are skipped; wider ones are probed along their middle. A
        // 1280x960 frame at y 32 in a 1280x1024 area is probed at y 16 and 1008, and its sides not
        // at all.
        if (left > 8 && !probe(area.x + left / 2, y)) return false;
        if (right > 8 && !probe(area.x + area.w - right / 2, y)) return false;
        if (top > 8 && !probe(x, area.y + top / 2)) return false;
        if (bottom > 8 && !probe(x, area.y + area.h - bottom / 2)) return false;
    }
    return true;
}

}  // namespace desktop_test
