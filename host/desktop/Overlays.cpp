// The window's overlays. What each shows and which input it takes: Overlays.h.

#include "host/desktop/Overlays.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/MessageBox.h"
#include "host/desktop/Palette.h"
#include "platform/sdl/SdlRenderer.h"

namespace host {

namespace {
using namespace palette;

double nowSeconds() { return static_cast<double>(SDL_GetTicks64()) / 1000.0; }

float uiScale(const sdl::SdlRenderer& r) {
    const float s = std::min(static_cast<float>(r.frameWidth()) / 1024.0f, static_cast<float>(r.frameHeight()) / 768.0f);
    return std::max(0.5f, s);
}
}  // namespace

Overlays::Overlays(std::string fontPath) : font_(std::move(fontPath)) {}

Overlays::Kind Overlays::front() const {
    if (help_) return Kind::Help;
    if (settings_.isOpen()) return Kind::Settings;
    if (quitBox_) return Kind::QuitBox;
    if (notice_) return Kind::Notice;
    if (page_) return Kind::Page;
    if (leaderboard_) return Kind::Leaderboard;
    if (engine::isMessageBoxShowing()) return Kind::MessageBox;
    return Kind::None;
}

bool Overlays::isShowing(Kind kind) const {
    switch (kind) {
        case Kind::None: return front() == Kind::None;
        case Kind::MessageBox: return engine::isMessageBoxShowing();
        case Kind::Leaderboard: return leaderboard_;
        case Kind::Page: return page_;
        case Kind::Help: return help_;
        case Kind::Settings: return settings_.isOpen();
        case Kind::QuitBox: return quitBox_;
        case Kind::Notice: return notice_;
    }
    return false;
}

void Overlays::showLeaderboard(std::vector<LeaderboardEntry> entries, std::string sourceLine) {
    entries_ = std::move(entries);
    online_.reset();
    leaderboardSource_ = std::move(sourceLine);
    leaderboard_ = true;
}

void Overlays::showOnlineLeaderboard(OnlineBoard board, std::string sourceLine) {
    entries_.clear();
    online_ = std::move(board);
    leaderboardSource_ = std::move(sourceLine);
    leaderboard_ = true;
}

void Overlays::showNotice(std::string title, std::string text) {
    noticeTitle_ = std::move(title);
    noticeText_ = std::move(text);
    notice_ = true;
}

void Overlays::showPage(std::string title, std::vector<std::string> paragraphs) {
    pageTitle_ = std::move(title);
    paragraphs_ = std::move(paragraphs);
    pageScroll_ = 0;
    page_ = true;
}

void Overlays::showToast(std::string text) { toasts_.show(std::move(text), nowSeconds()); }

const std::vector<std::string>& Overlays::toasts() { return toasts_.shown(nowSeconds()); }

bool Overlays::closeFront() {
    if (help_) help_ = false;
    else if (settings_.isOpen()) settings_.close();
    else if (quitBox_) quitBox_ = false;
    else if (notice_) notice_ = false;
    else if (page_) page_ = false;
    else if (leaderboard_) leaderboard_ = false;
    else return false;
    return true;
}

// ---- Input ------------------------------------------------------------------------------------

bool Overlays::isPress(const SDL_Event& e) const {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN: return e.button.which != SDL_TOUCH_MOUSEID;
        case SDL_FINGERDOWN: return e.tfinger.touchId != SDL_MOUSE_TOUCHID;
        case SDL_KEYDOWN:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_MOUSEWHEEL: return true;
        default: return false;
    }
}

bool Overlays::dismissKey(const SDL_Event& e) const {
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) return true;
    if (e.type == SDL_KEYDOWN) {
        if (e.key.repeat) return false;
        const SDL_Keycode k = e.key.keysym.sym;
        return k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE || k == SDLK_ESCAPE;
    }
    if (e.type == SDL_CONTROLLERBUTTONDOWN)
        return e.cbutton.button == SDL_CONTROLLER_BUTTON_A || e.cbutton.button == SDL_CONTROLLER_BUTTON_B;
    return false;
}

bool Overlays::handle(const SDL_Event& e) {
    const Kind kind = front();
    if (kind == Kind::Settings) {
        const SettingsPanel::PointMapper identity = [](float x, float y) { return SDL_FPoint{x, y}; };
        return settings_.handle(e, toFrame_ ? toFrame_ : identity);
    }
    if (kind == Kind::None) return handleUncovered(e);
    if (!isPress(e)) return false;
    if (kind == Kind::QuitBox) return handleQuitBox(e);
    if (kind == Kind::Page) {
        int step = 0;
        if (e.type == SDL_MOUSEWHEEL) step = e.wheel.y > 0 ? -3 : e.wheel.y < 0 ? 3 : 0;
        if (e.type == SDL_KEYDOWN) {
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_UP || k == SDLK_w) step = -1;
            if (k == SDLK_DOWN || k == SDLK_s) step = 1;
            if (k == SDLK_PAGEUP) step = -std::max(1, pageVisible_ - 1);
            if (k == SDLK_PAGEDOWN) step = std::max(1, pageVisible_ - 1);
        }
        if (e.type == SDL_CONTROLLERBUTTONDOWN) {
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP) step = -1;
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN) step = 1;
        }
        if (step != 0) {
            pageScroll_ = std::clamp(pageScroll_ + step, 0, std::max(0, pageLines_ - pageVisible_));
            return true;
        }
    }
    if (e.type == SDL_MOUSEWHEEL) return true;
    if (dismissKey(e)) {
        if (kind == Kind::MessageBox) engine::dismissMessageBox();
        else closeFront();
    }
    return true;
}

// ---- Drawing ----------------------------------------------------------------------------------

namespace {
// The length of the UTF-8 character that starts with `lead`.
std::size_t charLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

std::size_t Overlays::fittingPrefix(sdl::SdlRenderer& r, const std::string& text, float size, float width) const {
    std::vector<std::size_t> ends;  // the end of each whole character
    for (std::size_t i = 0; i < text.size();) {
        i = std::min(text.size(), i + charLength(static_cast<unsigned char>(text[i])));
        ends.push_back(i);
    }
    if (ends.empty()) return 0;
    // The longest prefix that fits, and never less than one character, so cutting ends.
    std::size_t lo = 0, hi = ends.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (r.measure(font_, size, text.substr(0, ends[mid])).x <= width) lo = mid;
        else hi = mid - 1;
    }
    return ends[lo];
}

std::string Overlays::fitted(sdl::SdlRenderer& r, const std::string& text, float size, float width) const {
    if (r.measure(font_, size, text).x <= width) return text;
    const float room = width - r.measure(font_, size, "...").x;
    std::size_t keep = room > 0 ? fittingPrefix(r, text, size, room) : 0;
    if (keep > 0 && r.measure(font_, size, text.substr(0, keep)).x > room) keep = 0;
    return text.substr(0, keep) + "...";
}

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

std::vector<std::string> Overlays::wrap(sdl::SdlRenderer& r, const std::string& text, float size, float width) const {
    std::vector<std::string> lines;
    std::string line, word;
    auto flushWord = [&] {
        if (word.empty()) return;
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && r.measure(font_, size, candidate).x > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        word.clear();
        // A word wider than the whole line (a long address) is cut where it reaches the edge.
        while (r.measure(font_, size, line).x > width) {
            const std::size_t cut = fittingPrefix(r, line, size, width);
            lines.push_back(line.substr(0, cut));
            line.erase(0, cut);
        }
    };
    for (char c : text) {
        if (c == '\n') {
            flushWord();
            lines.push_back(line);
            line.clear();
        } else if (c == ' ' || c == '\t') {
            flushWord();
        } else {
            word += c;
        }
    }
    flushWord();
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

Overlays::Panel Overlays::layoutPanel(sdl::SdlRenderer& r, float width, float height) const {
    const float s = uiScale(r);
    Panel p;
    p.box = SDL_FRect{(static_cast<float>(r.frameWidth()) - width) / 2, (static_cast<float>(r.frameHeight()) - height) / 2, width, height};
    const float bw = 150 * s, bh = 54 * s;
    p.ok = SDL_FRect{p.box.x + (width - bw) / 2, p.box.y + height - bh - 22 * s, bw, bh};
    return p;
}

void Overlays::drawPanel(sdl::SdlRenderer& r, const Panel& panel, const std::string& title, bool withOk) {
    const float s = uiScale(r);
    frontPanel_ = panel.box;  // drawn back to front: the last one is the front one
    r.fillRect(SDL_FRect{0, 0, static_cast<float>(r.frameWidth()), static_cast<float>(r.frameHeight())}, kDim);
    r.fillRect(panel.box, kPanel);
    for (int i = 0; i < 3; ++i) {
        const float d = static_cast<float>(i);
        r.outlineRect(SDL_FRect{panel.box.x + d, panel.box.y + d, panel.box.w - 2 * d, panel.box.h - 2 * d}, kEdge);
    }
    const float titleSize = 36 * s;
    const std::string shownTitle = fitted(r, title, titleSize, panel.box.w - 64 * s);
    const SDL_FPoint t = r.measure(font_, titleSize, shownTitle);
    r.drawTextAt(font_, titleSize, shownTitle, kTitle, panel.box.x + (panel.box.w - t.x) / 2, panel.box.y + 18 * s);
    if (withOk) {
        r.fillRect(panel.ok, kButton);
        r.outlineRect(panel.ok, kEdge);
        const float okSize = 30 * s;
        const SDL_FPoint o = r.measure(font_, okSize, "OK");
        r.drawTextAt(font_, okSize, "OK", kText, panel.ok.x + (panel.ok.w - o.x) / 2, panel.ok.y + (panel.ok.h - o.y) / 2);
    }
}

void Overlays::draw(sdl::SdlRenderer& r) {
    frontPanel_ = SDL_FRect{0, 0, 0, 0};
    hintBox_ = SDL_FRect{0, 0, 0, 0};
    drawPause(r);
    if (front() == Kind::None) {
        drawFocusRing(r);
        drawGear(r);
        drawHint(r);
    }
    const float s = uiScale(r);
    const float body = 24 * s;
    const float lineH = r.measure(font_, body, "Ag").y;
    const float margin = 32 * s;
    const float top = 80 * s;   // below the title
    const float bottom = 96 * s;  // room for OK

    auto drawBox = [&](const std::string& title, const std::string& text) {
        const float width = std::min(620 * s, static_cast<float>(r.frameWidth()) - 20);
        const std::vector<std::string> lines = wrap(r, text, body, width - 2 * margin);
        const Panel p = layoutPanel(r, width, top + static_cast<float>(lines.size()) * lineH + bottom);
        drawPanel(r, p, title, true);
        float y = p.box.y + top;
        for (const std::string& line : lines) {
            const SDL_FPoint m = r.measure(font_, body, line);
            r.drawTextAt(font_, body, line, kText, p.box.x + (p.box.w - m.x) / 2, y);
            y += lineH;
        }
    };
    if (engine::isMessageBoxShowing()) {
        const engine::MessageBoxContent box = engine::topMessageBox();
        drawBox(box.title, box.text);
    }

    if (leaderboard_) {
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
                const SDL_Color colour = i == 0 ? kFaint : i == mine ? kTitle : kText;
                r.drawTextAt(font_, body, cells[i][0], colour, x[0], y);
                r.drawTextAt(font_, body, cells[i][1], colour, x[1], y);
                r.drawTextAt(font_, body, fitted(r, cells[i][2], body, lastWidth), colour, x[2], y);
                y += rowH;
            }
        }
    }

    if (page_) {
        const float width = std::min(900 * s, static_cast<float>(r.frameWidth()) - 20);
        const float height = std::min(700 * s, static_cast<float>(r.frameHeight()) - 20);
        const Panel p = layoutPanel(r, width, height);
        drawPanel(r, p, pageTitle_, true);
        std::vector<std::string> lines;
        for (const std::string& para : paragraphs_) {
            for (std::string& line : wrap(r, para, body, width - 2 * margin)) lines.push_back(std::move(line));
            lines.emplace_back();
        }
        if (!lines.empty()) lines.pop_back();
        pageLines_ = static_cast<int>(lines.size());
        pageVisible_ = std::max(1, static_cast<int>((height - top - bottom) / lineH));
        pageScroll_ = std::clamp(pageScroll_, 0, std::max(0, pageLines_ - pageVisible_));
        float y = p.box.y + top;
        for (int i = pageScroll_; i < pageLines_ && i < pageScroll_ + pageVisible_; ++i) {
            r.drawTextAt(font_, body, lines[static_cast<std::size_t>(i)], kText, p.box.x + margin, y);
            y += lineH;
        }
        if (pageLines_ > pageVisible_) {
            const std::string more = "wheel or arrow keys: scroll";
            r.drawTextAt(font_, 18 * s, more, kFaint, p.box.x + margin, p.ok.y + p.ok.h - r.measure(font_, 18 * s, more).y);
        }
    }

    if (notice_) drawBox(noticeTitle_, noticeText_);
    drawQuitBox(r);
    settings_.draw(r, font_);
    if (settings_.isOpen()) frontPanel_ = settings_.panel();

    if (help_) {
        const float small = 22 * s;
        const float rowH = r.measure(font_, small, "Ag").y * 1.1f;
        // Two columns as wide as their widest text; the panel grows to hold them (up to the
        // frame), and what still does not fit is cut short.
        float keysWidth = 0, meaningWidth = 0;
        for (const auto& [keys, meaning] : helpRows_) {
            keysWidth = std::max(keysWidth, r.measure(font_, small, keys).x);
            meaningWidth = std::max(meaningWidth, r.measure(font_, small, meaning).x);
        }
        const float gap = 32 * s;
        const float maxWidth = static_cast<float>(r.frameWidth()) - 20;
        keysWidth = std::min(keysWidth, maxWidth / 2 - margin - gap / 2);
        const float width = std::min(maxWidth, std::max(600 * s, 2 * margin + keysWidth + gap + meaningWidth));
        const Panel p = layoutPanel(r, width, top + static_cast<float>(helpRows_.size()) * rowH + 36 * s);
        drawPanel(r, p, "CONTROLS", false);
        const float meaningX = p.box.x + margin + keysWidth + gap;
        float y = p.box.y + top;
        for (const auto& [keys, meaning] : helpRows_) {
            r.drawTextAt(font_, small, fitted(r, keys, small, keysWidth), kTitle, p.box.x + margin, y);
            r.drawTextAt(font_, small, fitted(r, meaning, small, p.box.x + p.box.w - margin - meaningX), kText, meaningX, y);
            y += rowH;
        }
    }
    // Toasts go where the hint does (below or above it when it is up): over the menus and the
    // panels the top band between the corner buttons, over a hunt the bottom band between the
    // bullet box and FIRE (its top band holds the plates the player reads).
    const float fw = static_cast<float>(r.frameWidth()), fh = static_cast<float>(r.frameHeight());
    Toasts::Place place;
    place.upwards = hintAtBottom_ && front() == Kind::None;
    place.left = fw * (place.upwards ? 380.0f : 150.0f) / 1024.0f;
    place.right = fw * (place.upwards ? 845.0f : 874.0f) / 1024.0f;
    if (place.upwards) place.y = hintBox_.w > 0 ? hintBox_.y - 8 * s : fh - 6 * s;
    else place.y = hintBox_.w > 0 ? hintBox_.y + hintBox_.h + 8 * s : 8 * s;
    if (settings_.isOpen()) place.most = 1;  // the settings panel leaves room for one, newest
    toasts_.draw(r, font_, nowSeconds(), place);
}

// ---- HTML to text -----------------------------------------------------------------------------

namespace {

void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string decodeEntities(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t end = s.find(';', i);
        if (end == std::string::npos || end - i > 10) {
            out += '&';
            continue;
        }
        const std::string name = s.substr(i + 1, end - i - 1);
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name == "nbsp") out += ' ';
        else if (name == "mdash") appendUtf8(out, 0x2014);
        else if (name == "ndash") appendUtf8(out, 0x2013);
        else if (!name.empty() && name[0] == '#') {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const unsigned long cp = std::strtoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
            appendUtf8(out, cp);
        } else {
            out += s.substr(i, end - i + 1);
        }
        i = end;
    }
    return out;
}

std::string fold(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !out.empty();
        } else {
            if (space) out += ' ';
            space = false;
            out += c;
        }
    }
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

PageText htmlToText(const std::string& html) {
    PageText page;
    std::string current;
    auto endParagraph = [&] {
        std::string text = fold(decodeEntities(current));
        if (!text.empty()) page.paragraphs.push_back(std::move(text));
        current.clear();
    };
    std::string skipUntil;  // inside <style>/<script>: text is not shown
    bool inTitle = false;
    std::string title;
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] != '<') {
            if (inTitle) title += html[i];
            else if (skipUntil.empty()) current += html[i];
            ++i;
            continue;
        }
        const std::size_t close = html.find('>', i);
        if (close == std::string::npos) break;
        std::string tag = lower(html.substr(i + 1, close - i - 1));
        i = close + 1;
        const bool closing = !tag.empty() && tag[0] == '/';
        if (closing) tag.erase(0, 1);
        const std::size_t nameEnd = tag.find_first_of(" \t\r\n/");
        const std::string name = tag.substr(0, nameEnd);
        if (name == "title") {
            inTitle = !closing;
            continue;
        }
        if (!skipUntil.empty()) {
            if (closing && name == skipUntil) skipUntil.clear();
            continue;
        }
        if (!closing && (name == "style" || name == "script")) {
            skipUntil = name;
            continue;
        }
        static const char* const blocks[] = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "br", "div", "tr", "ul", "ol", "body"};
        if (std::find(std::begin(blocks), std::end(blocks), name) != std::end(blocks)) endParagraph();
    }
    endParagraph();
    page.title = fold(decodeEntities(title));
    return page;
}

}  // namespace host
