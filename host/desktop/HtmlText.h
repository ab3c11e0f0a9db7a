#pragma once
// The text of an HTML page as the page overlay shows it (Overlays::showPage), when no browser
// can show the page itself: no SDL, no drawing.

#include <string>
#include <vector>

namespace host {

// The readable text of an HTML page: the title, then one paragraph per block (p, h1–h6, li,
// br), tags dropped, white space folded, the usual entities decoded.
struct PageText {
    std::string title;
    std::vector<std::string> paragraphs;
};
PageText htmlToText(const std::string& html);

}  // namespace host
