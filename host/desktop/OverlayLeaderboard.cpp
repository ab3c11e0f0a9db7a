// The leaderboard overlay: the local board's best total or the online board's top ten, and how
// its times read. Which overlay is up and in front: Overlays.cpp.

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "host/desktop/Overlays.h"
#include "host/desktop/Palette.h"
#include "platform/sdl/SdlRenderer.h"

namespace host {

using namespace palette;

std::vector<LeaderboardEntry> localBest(const std::vector<LeaderboardEntry>& submissions) {
    const LeaderboardEntry* best = nullptr;
    for (const LeaderboardEntry& e : submissions) {
        if (e.score <= 0) continue;
        // ISO times compare as text; an entry without one loses a tie.
        if (!best || e.score > best->score || (e.score == best->score && !e.when.empty() && (best->when.empty() || e.when < best->when))) best = &e;
    }
    if (!best) return {};
    return {*best};
}

std::string displayWhen(const std::string& when) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    if (std::sscanf(when.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6) return when;
    const std::string rest = when.substr(static_cast<std::size_t>(used));
    if (!rest.empty() && rest != "Z") return when;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    if (rest == "Z") {
        // Kept in UTC; a player reads the time of their own clock.
        const std::time_t instant = timegm(&t);
        if (instant == static_cast<std::time_t>(-1) || !localtime_r(&instant, &t)) return when;
    }
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &t) == 0) return when;
    return text;
}

void Overlays::drawLeaderboard(sdl::SdlRenderer& r, const Metrics& sizes) {
    const auto [s, body, lineH, margin, top, bottom] = sizes;
    // Three columns, each as wide as its widest text; the panel grows to hold them (up to
    // the frame), and a date or name that still does not fit is cut short. Online: the top
    // ten, then the player's own row when it is not among them.
    std::vector<std::array<std::string, 3>> cells;
    std::size_t mine = 0;  // the player's row in cells; 0: none
    if (online_) {
        cells.push_back({"RANK", "SHARKS", "PLAYER"});
        for (const OnlineBoardRow& row : online_->top) {
            if (online_->me && row == *online_->me) mine = cells.size();
            cells.push_back({std::to_string(row.rank) + ".", std::to_string(row.total), row.name});
        }
        if (online_->me && mine == 0) {
            mine = cells.size();
            cells.push_back({std::to_string(online_->me->rank) + ".", std::to_string(online_->me->total), online_->me->name});
        }
    } else {
        cells.push_back({"RANK", "SHARKS", "WHEN"});
        for (std::size_t i = 0; i < std::min<std::size_t>(entries_.size(), 10); ++i)
            cells.push_back({std::to_string(i + 1) + ".", std::to_string(entries_[i].score), displayWhen(entries_[i].when)});
    }
    const std::size_t shown = cells.size() - 1;
    const float rowH = lineH * 1.2f;
    float column[3] = {0, 0, 0};
    for (const auto& row : cells)
        for (std::size_t c = 0; c < 3; ++c) column[c] = std::max(column[c], r.measure(font_, body, row[c]).x);
    const float gap = 48 * s;
    const float maxWidth = static_cast<float>(r.frameWidth()) - 20;
    const float width = std::min(maxWidth, std::max(600 * s, 2 * margin + column[0] + column[1] + column[2] + 2 * gap));
    // Which board this is, over the rows, on as many lines as it takes.
    const std::vector<std::string> source =
        leaderboardSource_.empty() ? std::vector<std::string>{} : wrap(r, leaderboardSource_, body, width - 2 * margin);
    const float rows = static_cast<float>(std::max<std::size_t>(shown, 1)) + 1;
    const Panel p = layoutPanel(r, width, top + rows * rowH + static_cast<float>(source.size()) * lineH + bottom);
    drawPanel(r, p, "LEADERBOARD", true);
    float y = p.box.y + top;
    for (const std::string& line : source) {
        const SDL_FPoint m = r.measure(font_, body, line);
        r.drawTextAt(font_, body, line, kFaint, p.box.x + (p.box.w - m.x) / 2, y);
        y += lineH;
    }
    if (!source.empty()) y += rowH - lineH;
    if (shown == 0) {
        const char* empty = online_ ? "Nobody is on this board yet." : "No scores yet: complete a level.";
        const std::string none = fitted(r, empty, body, p.box.w - 2 * margin);
        const SDL_FPoint m = r.measure(font_, body, none);
        r.drawTextAt(font_, body, none, kFaint, p.box.x + (p.box.w - m.x) / 2, y);
    } else {
        const float x[3] = {p.box.x + margin, p.box.x + margin + column[0] + gap, p.box.x + margin + column[0] + column[1] + 2 * gap};
        const float lastWidth = p.box.x + p.box.w - margin - x[2];
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const SDL_Color colour = i == 0 ? kFaint : i == mine ? kTitle
                                                                 : kText;
            r.drawTextAt(font_, body, cells[i][0], colour, x[0], y);
            r.drawTextAt(font_, body, cells[i][1], colour, x[1], y);
            r.drawTextAt(font_, body, fitted(r, cells[i][2], body, lastWidth), colour, x[2], y);
            y += rowH;
        }
    }
}

}  // namespace host
