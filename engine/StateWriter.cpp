/*
 * Builds JSON by appending to one string, with a stack of flags, one per open container, to decide
 * where commas go. Values and opening brackets first pass through separate(), which writes a comma
 * where one is due. Calls must nest: a begin needs its matching end, and a key needs exactly one
 * value after it.
 */
#include "StateWriter.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Events.h"
#include "Node.h"

namespace engine {

void appendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char ch : text) {
        // Unsigned, so bytes from 0x80 up (UTF-8 text) pass through unchanged; as negative chars
        // they would count as below 0x20 and be escaped.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

void StateWriter::separate() {
    // A value right after its key takes no comma. For {"a":1,"b":2}: key a clears the container's
    // flag, 1 adds nothing, key b finds the flag cleared and writes the comma.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_.push_back(',');
        first_.back() = false;
    }
}

StateWriter& StateWriter::key(std::string_view name) {
    assert(!first_.empty() && "StateWriter: key() outside an object; call beginObject() first");
    separate();
    appendJsonString(out_, name);
    out_.push_back(':');
    afterKey_ = true;
    return *this;
}

void StateWriter::beginObject() {
    separate();
    out_.push_back('{');
    first_.push_back(true);
}

void StateWriter::endObject() {
    assert(!first_.empty());
    // The parent's flag was cleared when this container began, so the next sibling gets its comma.
    first_.pop_back();
    out_.push_back('}');
}

void StateWriter::beginArray() {
    separate();
    out_.push_back('[');
    first_.push_back(true);
}

void StateWriter::endArray() {
    assert(!first_.empty());
    first_.pop_back();
    out_.push_back(']');
}

namespace {
// Keeps the argument's own type, because to_chars writes the shortest text that reads back exactly
// in that type: 0.1f gives 0.1, while the same value widened to double gives 0.10000000149011612.
template <class F>
void appendNumber(std::string& out, F v) {
    if (!std::isfinite(v)) {
        out += "null";  // JSON has no NaN or infinity
        return;
    }
    std::array<char, 64> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    out.append(buf.data(), result.ptr);
}
}  // namespace

void StateWriter::value(float v) {
    separate();
    appendNumber(out_, v);
}

void StateWriter::value(double v) {
    separate();
    appendNumber(out_, v);
}

void StateWriter::value(std::int64_t v) {
    separate();
    out_ += std::to_string(v);
}

void StateWriter::value(bool v) {
    separate();
    out_ += v ? "true" : "false";
}

void StateWriter::value(std::string_view text) {
    separate();
    appendJsonString(out_, text);
}

void StateWriter::value(Vec2 point) {
    beginArray();
    value(point.x);
    value(point.y);
    endArray();
}

void StateWriter::value(Size size) {
    beginArray();
    value(size.width);
    value(size.height);
    endArray();
}

void StateWriter::value(const Node* node) {
    if (!node) {
        // Goes through separate() like other values, so a pending key is used up.
        null();
        return;
    }
    node->writeState(*this);
}

void StateWriter::node(std::string_view name, const Node* node) {
    key(name);
    value(node);
}

void StateWriter::listener(std::string_view name, const EventListener* listener) {
    key(name);
    beginObject();
    // A null listener is written as not enabled rather than as null, so the member keeps its
    // shape.
    field("enabled", listener != nullptr && listener->isEnabled());
    endObject();
}

void StateWriter::null() {
    separate();
    out_ += "null";
}

}  // namespace engine
