#include "MessageBox.h"

#include <deque>

#include "InputObserver.h"
#include "Platform.h"
#include "StateWriter.h"
#include "Trace.h"

namespace engine {

namespace {

// Open boxes, the one showing first.
std::deque<MessageBoxContent>& boxes() {
    static std::deque<MessageBoxContent> queue;
    return queue;
}

}  // namespace

void showMessageBox(const std::string& text, const std::string& title) {
    traceEvent("messagebox", [&](StateWriter& out) {
        out.field("title", title);
        out.field("text", text);
    });
    auto& queue = boxes();
    queue.push_back({title, text});
    if (queue.size() == 1) messageBoxBackend().shown(title, text);
}

bool isMessageBoxShowing() { return !boxes().empty(); }

std::size_t messageBoxCount() { return boxes().size(); }

bool dismissMessageBox() {
    auto& queue = boxes();
    if (queue.empty()) return false;
    InputEvent seen;
    seen.kind = InputEvent::Kind::Dismiss;
    notifyInput(seen);
    queue.pop_front();
    messageBoxBackend().dismissed();
    // Copied: the backend may show or dismiss boxes from inside shown().
    if (!queue.empty()) {
        const MessageBoxContent next = queue.front();
        messageBoxBackend().shown(next.title, next.text);
    }
    return true;
}

MessageBoxContent topMessageBox() {
    const auto& queue = boxes();
    return queue.empty() ? MessageBoxContent{} : queue.front();
}

// The backend hears one dismissal for the box it is drawing, so an overlay goes away too.
void clearMessageBoxes() {
    auto& queue = boxes();
    if (queue.empty()) return;
    queue.clear();
    messageBoxBackend().dismissed();
}

}  // namespace engine
