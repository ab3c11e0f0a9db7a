// A scenario run's trace (Scenario.h): lines parsed into events, and the look-ups tests make
// on them.

#include "tests/support/Scenario.h"

#include <sstream>

namespace scenario {

// Takes lines off the front of `text` until none is left. A bad line is reported and skipped, so
// the events after it are still there; without `errors` it is dropped silently.
std::vector<Event> parseTrace(std::string_view text, std::vector<std::string>* errors) {
    std::vector<Event> events;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack its newline. npos + 1 wraps to 0, so without this case the same
        // line would be read forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Empty lines count as well, so the number in an error matches the line in the file.
        ++lineNo;
        if (line.empty()) continue;
        Event event;
        std::string error;
        if (!Json::parse(line, event.fields, error)) {
            if (errors) errors->push_back("trace line " + std::to_string(lineNo) + ": " + error);
            continue;
        }
        // These refer into event.fields, or to the shared null value when the line is no object or
        // lacks the key, so they are used up before the event is moved away.
        const Json& t = event.fields["t"];
        const Json& f = event.fields["f"];
        const Json& kind = event.fields["kind"];
        if (!event.fields.isObject() || !t.isNumber() || !f.isNumber() || !kind.isString()) {
            if (errors)
                errors->push_back("trace line " + std::to_string(lineNo) +
                                  ": expected an object with numbers t, f and a string kind, got " + std::string(line));
            continue;
        }
        event.t = t.num();
        event.f = f.integer();
        event.kind = kind.str();
        events.push_back(std::move(event));
    }
    return events;
}

// The pointers, like those of first, last and find, refer into this Run's `events`: they hold only
// while the Run exists and that vector is unchanged.
std::vector<const Event*> Run::all(std::string_view kind) const {
    std::vector<const Event*> found;
    for (const Event& e : events)
        if (e.kind == kind) found.push_back(&e);
    return found;
}

const Event* Run::first(std::string_view kind) const {
    for (const Event& e : events)
        if (e.kind == kind) return &e;
    return nullptr;
}

const Event* Run::last(std::string_view kind) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

const Event* Run::find(std::string_view kind, std::string_view key, std::string_view value) const {
    for (const Event& e : events) {
        if (e.kind != kind) continue;
        const Json& field = e[key];
        // str() is empty for every other type, so without the type check a missing field would
        // match an empty `value`.
        if (field.isString() && field.str() == value) return &e;
    }
    return nullptr;
}

std::vector<std::string> Run::logLines() const {
    std::vector<std::string> lines;
    for (const Event& e : events)
        if (e.kind == "log") lines.push_back(e["text"].str());
    // A log event without a string "text" still adds an empty line, so there is one entry per log
    // event.
    return lines;
}

bool Run::logged(std::string_view text) const {
    for (const Event& e : events)
        if (e.kind == "log" && e["text"].str().find(text) != std::string::npos) return true;
    return false;
}

// Works on the raw text, so lines that failed to parse are compared too. "text":"mID: -123"
// becomes "text":"mID: *", and neither the sign nor the number of digits makes two runs differ.
std::string Run::comparableTrace() const {
    static constexpr std::string_view kMethodId = "\"text\":\"mID: ";
    std::string out;
    out.reserve(traceText.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = traceText.find(kMethodId, pos);
        if (hit == std::string::npos) break;
        std::size_t end = hit + kMethodId.size();
        out.append(traceText, pos, end - pos);
        if (end < traceText.size() && traceText[end] == '-') ++end;
        while (end < traceText.size() && traceText[end] >= '0' && traceText[end] <= '9') ++end;
        out.push_back('*');
        pos = end;
    }
    // Copies what follows the last ID, or the whole text when there was none.
    out.append(traceText, pos, std::string::npos);
    return out;
}

std::string Run::describe() const {
    std::ostringstream out;
    out << "exit status " << exitStatus << (timedOut ? " (timed out and killed)" : "") << "\n";
    out << "folder: " << directory << "\n";
    if (!stderrText.empty()) out << "stderr:\n"
                                 << stderrText << (stderrText.back() == '\n' ? "" : "\n");
    for (const std::string& e : traceErrors) out << e << "\n";
    // The end of the trace is where a run usually went wrong.
    constexpr std::size_t kTail = 25;
    // The sizes are unsigned, so a short trace must not reach the subtraction. With 30 events it
    // starts at index 5; with 25 or fewer it starts at 0.
    const std::size_t from = events.size() > kTail ? events.size() - kTail : 0;
    out << "trace (" << events.size() << " events" << (from ? ", the last " + std::to_string(kTail) : std::string()) << "):\n";
    for (std::size_t i = from; i < events.size(); ++i) out << "  " << events[i].fields.dump() << "\n";
    return out.str();
}

}  // namespace scenario
