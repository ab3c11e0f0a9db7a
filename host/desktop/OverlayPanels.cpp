// The window's panels: the framed box every panel is drawn in, text cut and wrapped to fit it,
// and the panels of text: the message box and the window's notice, the page and the help.
// Which one is up and in front: Overlays.cpp.

#include <algorithm>
#include <string>
#include <vector>

#include "host/desktop/Overlays.h"
#include "host/desktop/Palette.h"
#include "platform/sdl/SdlRenderer.h"

namespace host {

using namespace palette;

// ---- Fitting text -----------------------------------------------------------------------------

namespace {
// The length of the UTF-8 character that starts with `lead`.
std::size_t charLength(unsigned char lead) {
    // Tested from the longest form down. A stray continuation byte counts as one, so a walk over
    // malformed text still moves forward.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

// Returns a length in bytes that never splits a UTF-8 character. It is 0 only for empty text;
// otherwise the first character counts even when it is wider than `width`, which callers must
// allow for. The search relies on a longer prefix never measuring narrower.
std::size_t Overlays::fittingPrefix(sdl::SdlRenderer& r, const std::string& text, float size, float width) const {
    std::vector<std::size_t> ends;  // the end of each whole character
    for (std::size_t i = 0; i < text.size();) {
        // The limit keeps a character cut off at the end of the text from reaching past it.
        i = std::min(text.size(), i + charLength(static_cast<unsigned char>(text[i])));
        ends.push_back(i);
    }
    if (ends.empty()) return 0;
    // The longest prefix that fits, and never less than one character, so cutting ends.
    std::size_t lo = 0, hi = ends.size() - 1;
    while (lo < hi) {
        // Rounded up so that every pass narrows the range: with lo 0 and hi 1, rounding down would
        // try 0 again for ever. With four one-byte characters of which two fit, mid is 2 (too
        // wide, hi becomes 1), then 1 (fits), and the result is 2 bytes.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (r.measure(font_, size, text.substr(0, ends[mid])).x <= width) lo = mid;
        else
            hi = mid - 1;
    }
    return ends[lo];
}

// Text that fits comes back unchanged; otherwise room for the dots is taken off first and the
// prefix is cut to what remains.
std::string Overlays::fitted(sdl::SdlRenderer& r, const std::string& text, float size, float width) const {
    if (r.measure(font_, size, text).x <= width) return text;
    const float room = width - r.measure(font_, size, "...").x;
    std::size_t keep = room > 0 ? fittingPrefix(r, text, size, room) : 0;
    // fittingPrefix keeps one character even if it is too wide, so that case is caught here and
    // only the dots are left.
    if (keep > 0 && r.measure(font_, size, text.substr(0, keep)).x > room) keep = 0;
    return text.substr(0, keep) + "...";
}

// Breaks at spaces and tabs, a run of which becomes one space, and at each newline. There is at
// least one line in the result: empty text gives a single empty line.
std::vector<std::string> Overlays::wrap(sdl::SdlRenderer& r, const std::string& text, float size, float width) const {
    std::vector<std::string> lines;
    std::string line, word;
    auto flushWord = [&] {
        if (word.empty()) return;
        const std::string candidate = line.empty() ? word : line + " " + word;
        // The word would overflow the line, so the line is finished and the word starts the next
        // one.
        if (!line.empty() && r.measure(font_, size, candidate).x > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        word.clear();
        // A word wider than the whole line (a long address) is cut where it reaches the edge.
        while (r.measure(font_, size, line).x > width) {
            // The cut is at least one character, so the line gets shorter on each pass. What
            // remains stays in `line`, and the next word may join it.
            const std::size_t cut = fittingPrefix(r, line, size, width);
            lines.push_back(line.substr(0, cut));
            line.erase(0, cut);
        }
    };
    for (char c : text) {
        if (c == '\n') {
            flushWord();
            // Pushed even when empty, so two newlines in a row leave a blank line.
            lines.push_back(line);
            line.clear();
        } else if (c == ' ' || c == '\t') {
            flushWord();
        } else {
            word += c;
        }
    }
    flushWord();
    // A newline at the very end adds no extra line: "a\n" gives just "a".
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// ---- Panels -----------------------------------------------------------------------------------

Overlays::Panel Overlays::layoutPanel(sdl::SdlRenderer& r, float width, float height) const {
    const float s = uiScale(r);
    Panel p;
    // The box is centred at the size asked for; keeping it within the frame is up to the caller.
    p.box = SDL_FRect{(static_cast<float>(r.frameWidth()) - width) / 2, (static_cast<float>(r.frameHeight()) - height) / 2, width, height};
    const float bw = 150 * s, bh = 54 * s;
    // Placed whether or not the panel shows an OK button; drawPanel's `withOk` decides that.
    p.ok = SDL_FRect{p.box.x + (width - bw) / 2, p.box.y + height - bh - 22 * s, bw, bh};
    return p;
}

// Call it before drawing the panel's contents, since its fill covers the box. The dimming covers
// the whole frame, with any panel already drawn behind this one.
void Overlays::drawPanel(sdl::SdlRenderer& r, const Panel& panel, const std::string& title, bool withOk) {
    const float s = uiScale(r);
    frontPanel_ = panel.box;  // drawn back to front: the last one is the front one
    r.fillRect(SDL_FRect{0, 0, static_cast<float>(r.frameWidth()), static_cast<float>(r.frameHeight())}, kDim);
    r.fillRect(panel.box, kPanel);
    // Three outlines, each one pixel further in, make one thick edge.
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

// The text is wrapped before the layout because the number of lines sets the panel's height.
void Overlays::drawTextBox(sdl::SdlRenderer& r, const Metrics& sizes, const std::string& title, const std::string& text) {
    const auto [s, body, lineH, margin, top, bottom] = sizes;
    // Leaves at least 10 pixels of frame on either side: a frame 600 wide with s at 1 gives a box
    // of 580.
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
}

// The panel's size depends on the frame, not on the text, and a long page scrolls inside it. The
// text is wrapped again on every draw, so it follows a change of frame size.
void Overlays::drawPage(sdl::SdlRenderer& r, const Metrics& sizes) {
    const auto [s, body, lineH, margin, top, bottom] = sizes;
    const float width = std::min(900 * s, static_cast<float>(r.frameWidth()) - 20);
    const float height = std::min(700 * s, static_cast<float>(r.frameHeight()) - 20);
    const Panel p = layoutPanel(r, width, height);
    drawPanel(r, p, pageTitle_, true);
    std::vector<std::string> lines;
    for (const std::string& para : paragraphs_) {
        for (std::string& line : wrap(r, para, body, width - 2 * margin)) lines.push_back(std::move(line));
        // An empty line parts the paragraphs; the one after the last is taken off again below.
        lines.emplace_back();
    }
    if (!lines.empty()) lines.pop_back();
    pageLines_ = static_cast<int>(lines.size());
    // At least one line, even when the frame is too low for any.
    pageVisible_ = std::max(1, static_cast<int>((height - top - bottom) / lineH));
    // Brings the scroll position back into range before use, also after a new frame size has
    // changed the line count. With 50 lines and 20 visible it may be 0 to 30; a page that fits
    // stays at 0.
    pageScroll_ = std::clamp(pageScroll_, 0, std::max(0, pageLines_ - pageVisible_));
    float y = p.box.y + top;
    for (int i = pageScroll_; i < pageLines_ && i < pageScroll_ + pageVisible_; ++i) {
        r.drawTextAt(font_, body, lines[static_cast<std::size_t>(i)], kText, p.box.x + margin, y);
        y += lineH;
    }
    // The scrolling hint appears only when there is something to scroll, its lower edge level with
    // the OK button's.
    if (pageLines_ > pageVisible_) {
        const std::string more = "wheel or arrow keys: scroll";
        r.drawTextAt(font_, 18 * s, more, kFaint, p.box.x + margin, p.ok.y + p.ok.h - r.measure(font_, 18 * s, more).y);
    }
}

void Overlays::drawHelp(sdl::SdlRenderer& r, const Metrics& sizes) {
    const auto [s, body, lineH, margin, top, bottom] = sizes;
    const float small = 22 * s;
    // The sample has a capital and a descender, so all rows get the same height whatever their
    // text.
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
    // The keys may take at most half of the widest panel, less the margin and half the gap. With
    // maxWidth 800, margin 40 and gap 32 that is 344, which leaves 344 for the meanings too.
    keysWidth = std::min(keysWidth, maxWidth / 2 - margin - gap / 2);
    const float width = std::min(maxWidth, std::max(600 * s, 2 * margin + keysWidth + gap + meaningWidth));
    // No OK button here, so a small space below the rows replaces `bottom`.
    const Panel p = layoutPanel(r, width, top + static_cast<float>(helpRows_.size()) * rowH + 36 * s);
    drawPanel(r, p, "CONTROLS", false);
    const float meaningX = p.box.x + margin + keysWidth + gap;
    float y = p.box.y + top;
    for (const auto& [keys, meaning] : helpRows_) {
        r.drawTextAt(font_, small, fitted(r, keys, small, keysWidth), kTitle, p.box.x + margin, y);
        // The room is measured from the panel's real right edge, as the width may have been held
        // to the frame.
        r.drawTextAt(font_, small, fitted(r, meaning, small, p.box.x + p.box.w - margin - meaningX), kText, meaningX, y);
        y += rowH;
    }
}

}  // namespace host
