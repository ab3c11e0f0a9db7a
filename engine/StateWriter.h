#pragma once
// Builds one JSON value for the `state` trace: objects, arrays, numbers, booleans, texts,
// points as [x, y] and nodes through their own `writeState`. Floats are written in their
// shortest exact form, so a trace is byte-for-byte reproducible.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Geometry.h"

namespace engine {

class EventListener;
class Node;

class StateWriter {
public:
    // Inside an object, names the next value.
    StateWriter& key(std::string_view name);
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    void value(float v);
    void value(double v);
    void value(int v) { value(static_cast<std::int64_t>(v)); }
    void value(unsigned v) { value(static_cast<std::int64_t>(v)); }
    void value(std::int64_t v);
    void value(bool v);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text ? text : "")); }
    void value(const std::string& text) { value(std::string_view(text)); }
    void value(Vec2 point);        // [x, y]
    void value(Size size);         // [width, height]
    void value(const Node* node);  // node->writeState(*this), or null
    void null();

    // Named members that hold a node or a listener. Spelled out so a pointer to a type that
    // is only declared never decays to a boolean.
    void node(std::string_view name, const Node* node);
    void listener(std::string_view name, const EventListener* listener);  // {"enabled": bool}

    template <class T>
    void field(std::string_view name, const T& v) {
        key(name);
        value(v);
    }

    const std::string& json() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void separate();
    std::string out_;
    std::vector<bool> first_;  // per open container: nothing written yet
    bool afterKey_ = false;
};

// Appends `text` to `out` as a JSON string literal (quotes and escapes included).
void appendJsonString(std::string& out, std::string_view text);

}  // namespace engine
