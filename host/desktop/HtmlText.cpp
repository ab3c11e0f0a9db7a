// The readable text of an HTML page, for the page overlay. What it keeps: HtmlText.h.

#include "host/desktop/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

namespace host {

namespace {

// Appends one code point in the shortest UTF-8 form: the first byte tells the length and each
// later byte carries six bits. 0x2014 takes the three-byte branch and gives E2 80 94. Values of
// 0x110000 and up append nothing.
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

// One pass from left to right, and decoded text is not looked at again: "&amp;lt;" becomes "&lt;",
// not "<".
std::string decodeEntities(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t end = s.find(';', i);
        // A name may have at most nine characters before its semicolon. Otherwise the & is
        // ordinary text, as in "Q&A", and reading goes on right after it.
        if (end == std::string::npos || end - i > 10) {
            out += '&';
            continue;
        }
        const std::string name = s.substr(i + 1, end - i - 1);
        if (name == "amp") out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name == "nbsp")
            out += ' ';
        else if (name == "mdash")
            appendUtf8(out, 0x2014);
        else if (name == "ndash")
            appendUtf8(out, 0x2013);
        else if (!name.empty() && name[0] == '#') {
            // "&#x2014;" skips two characters and reads base 16; "&#8212;" skips one and reads
            // base 10. Both give the same dash.
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const unsigned long cp = std::strtoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
            appendUtf8(out, cp);
        } else {
            // An unknown name stays as written, with its & and semicolon.
            out += s.substr(i, end - i + 1);
        }
        // Lands on the semicolon, which the loop's own step then passes.
        i = end;
    }
    return out;
}

// A run of white space is only remembered, and written as one space when the next visible
// character comes. So none is left at either end: " a \n b " becomes "a b".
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
    // Decoding comes before folding so that a space from &nbsp; folds with its neighbours. Empty
    // results are dropped, so "</p><p>" adds no blank paragraph.
    auto endParagraph = [&] {
        std::string text = fold(decodeEntities(current));
        if (!text.empty()) page.paragraphs.push_back(std::move(text));
        current.clear();
    };
    std::string skipUntil;  // inside <style>/<script>: text is not shown
    bool inTitle = false;
    std::string title;
    // The loop has no step of its own: text moves i on by one character, a tag moves it just past
    // its '>'.
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] != '<') {
            if (inTitle) title += html[i];
            else if (skipUntil.empty())
                current += html[i];
            ++i;
            continue;
        }
        const std::size_t close = html.find('>', i);
        // A '<' that never closes ends the reading; the text gathered before it is still kept
        // below.
        if (close == std::string::npos) break;
        std::string tag = lower(html.substr(i + 1, close - i - 1));
        i = close + 1;
        const bool closing = !tag.empty() && tag[0] == '/';
        if (closing) tag.erase(0, 1);
        // The name ends at white space or a slash, so "br/" gives "br"; with neither, it is the
        // whole tag. A closing tag's leading slash has to be gone by now, or the name would be
        // empty.
        const std::size_t nameEnd = tag.find_first_of(" \t\r\n/");
        const std::string name = tag.substr(0, nameEnd);
        if (name == "title") {
            inTitle = !closing;
            continue;
        }
        // Inside a style or script only its own closing tag counts, so tags written in a script's
        // text start no paragraph.
        if (!skipUntil.empty()) {
            if (closing && name == skipUntil) skipUntil.clear();
            continue;
        }
        if (!closing && (name == "style" || name == "script")) {
            skipUntil = name;
            continue;
        }
        static const char* const blocks[] = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "br", "div", "tr", "ul", "ol", "body"};
        // Opening and closing tags both arrive here, and either ends the paragraph. Other tags,
        // such as <b>, just vanish and their text runs on.
        if (std::find(std::begin(blocks), std::end(blocks), name) != std::end(blocks)) endParagraph();
    }
    // Text after the last block tag has nothing else to end it.
    endParagraph();
    page.title = fold(decodeEntities(title));
    return page;
}

}  // namespace host
