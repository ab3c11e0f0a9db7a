// The JSON reader and writer of scenario tests (Scenario.h): enough JSON for one trace line,
// with errors that say at which offset a line went wrong.

#include "tests/support/Scenario.h"

#include <charconv>
#include <cstdio>

namespace scenario {

namespace {
// One null value lives as long as the process, so a failed lookup can return a reference to it. A
// chain such as v["a"][3]["b"] then keeps landing on the same value and never refers to a
// temporary.
const Json& nullJson() {
    static const Json null;
    return null;
}
}  // namespace

// A double holds whole numbers exactly only up to 2^53, so a larger integer in the text has
// already been rounded before this cast.
std::int64_t Json::integer() const { return static_cast<std::int64_t>(number_); }

std::size_t Json::size() const {
    if (type_ == Type::Array) return elements_.size();
    if (type_ == Type::Object) return members_.size();
    return 0;
}

const Json& Json::operator[](std::size_t index) const {
    if (type_ != Type::Array || index >= elements_.size()) return nullJson();
    return elements_[index];
}

// Members are a plain list in the order they were read, so this is a linear scan and the first of
// two equal names wins: {"a":1,"a":2} gives 1 for "a", while size() still counts 2.
const Json& Json::operator[](std::string_view key) const {
    if (type_ != Type::Object) return nullJson();
    for (const auto& [name, value] : members_)
        if (name == key) return value;
    return nullJson();
}

// Tells a member that is present with the value null from one that is missing; operator[] gives a
// null value for both.
bool Json::has(std::string_view key) const {
    if (type_ != Type::Object) return false;
    for (const auto& member : members_)
        if (member.first == key) return true;
    return false;
}

// A recursive-descent parser. Each read method for a value starts with pos_ on the first character
// of its piece and, on success, leaves it just behind the last. On failure error_ is already
// filled, so callers only pass the false up. The text is viewed, not copied, and must outlive the
// reader.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    bool readDocument(Json& out, std::string& error) {
        skipSpace();
        if (!readValue(out, 0)) {
            error = error_;
            return false;
        }
        skipSpace();
        // Only white space may follow the value: "{} x" fails at offset 3 although the object
        // itself was read.
        if (pos_ != text_.size()) {
            error = at("expected the end of the text");
            return false;
        }
        return true;
    }

private:
    static constexpr int kMaxDepth = 64;

    // Describes the character at pos_ as it stands now, so pos_ has to be on the offending
    // character before this is called. Offsets count bytes from 0.
    std::string at(const std::string& what) const {
        std::string got = "the end";
        if (pos_ < text_.size()) got = {'\'', text_[pos_], '\''};
        return "offset " + std::to_string(pos_) + ": " + what + ", got " + got;
    }
    bool fail(const std::string& what) {
        error_ = at(what);
        return false;
    }
    void skipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }
    // Moves pos_ only on a match, which lets readValue try one word after another. substr shortens
    // itself near the end of the text, so a cut-off word such as "tru" simply compares unequal.
    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // Chooses the reader by the first character. `out` has to be a fresh Json, because strings,
    // elements and members are appended to what it holds.
    bool readValue(Json& out, int depth) {
        // The outermost value has depth 0 and each array or object around a value adds one. Depth
        // 64 still passes and 65 is refused, which bounds the recursion and so the stack a hostile
        // or broken line can use.
        if (depth > kMaxDepth) return fail("expected at most 64 nested levels");
        if (pos_ >= text_.size()) return fail("expected a value");
        const char c = text_[pos_];
        if (c == '{') return readObject(out, depth);
        if (c == '[') return readArray(out, depth);
        if (c == '"') {
            out.type_ = Json::Type::String;
            return readString(out.string_);
        }
        if (literal("true")) {
            out.type_ = Json::Type::Bool;
            out.bool_ = true;
            return true;
        }
        if (literal("false")) {
            out.type_ = Json::Type::Bool;
            out.bool_ = false;
            return true;
        }
        if (literal("null")) {
            out.type_ = Json::Type::Null;
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return readNumber(out);
        return fail("expected a value");
    }

    bool readObject(Json& out, int depth) {
        out.type_ = Json::Type::Object;
        ++pos_;
        skipSpace();
        // The empty object is settled before the loop because every round of the loop demands a
        // member. For the same reason {"a":1,} fails at the closing brace with "expected a member
        // name".
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a member name");
            std::string name;
            if (!readString(name)) return false;
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != ':') return fail("expected ':'");
            ++pos_;
            skipSpace();
            Json value;
            if (!readValue(value, depth + 1)) return false;
            out.members_.emplace_back(std::move(name), std::move(value));
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    bool readArray(Json& out, int depth) {
        out.type_ = Json::Type::Array;
        ++pos_;
        skipSpace();
        // As with objects, only an empty array may close here; in [1,] the bracket after the comma
        // reaches readValue and fails as "expected a value".
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipSpace();
            Json value;
            if (!readValue(value, depth + 1)) return false;
            out.elements_.push_back(std::move(value));
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    // Splits the code point into groups of six bits, the highest in the lead byte, whose top bits
    // tell the length. 0x20AC takes the three-byte branch and becomes E2 82 AC.
    static void appendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    bool readHex4(std::uint32_t& out) {
        if (pos_ + 4 > text_.size()) return fail("expected four hex digits");
        const auto result = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, out, 16);
        // from_chars succeeds as soon as it has read one digit and stops at the first character
        // that is not hex, so the end pointer is checked too: "12G4" stops after two. pos_ has not
        // moved yet, so the error points at the first of the four.
        if (result.ec != std::errc() || result.ptr != text_.data() + pos_ + 4) return fail("expected four hex digits");
        pos_ += 4;
        return true;
    }

    // Appends the decoded text to `out`. Bytes from 0x20 up, other than quote and backslash, are
    // copied as they are, so UTF-8 passes through unchanged.
    bool readString(std::string& out) {
        ++pos_;  // the opening quote
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') return true;
            // Where char is signed, bytes from 0x80 up are negative; without the cast they would
            // count as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                // pos_ is already past the character; stepping back makes the error name the right
                // one.
                --pos_;
                return fail("expected no control character inside a string");
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            // A text that ends right after a backslash leaves the loop and is reported as a
            // missing closing quote.
            if (pos_ >= text_.size()) break;
            const char e = text_[pos_++];
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!readHex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
                        pos_ += 2;
                        std::uint32_t low = 0;
                        if (!readHex4(low)) return false;
                        if (low >= 0xDC00 && low < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: --pos_; return fail("expected an escape (\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u)");
            }
        }
        return fail("expected the closing quote of a string");
    }

    // Walks over the number by hand first, since from_chars alone would also take forms JSON
    // lacks, such as "inf" or "nan". It then converts exactly the characters walked over,
    // independent of the locale.
    bool readNumber(Json& out) {
        const std::size_t start = pos_;
        if (text_[pos_] == '-') ++pos_;
        auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        if (!digits()) return fail("expected a digit");
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digits()) return fail("expected a digit after '.'");
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digits()) return fail("expected a digit in the exponent");
        }
        double value = 0;
        const auto result = std::from_chars(text_.data() + start, text_.data() + pos_, value);
        if (result.ec != std::errc()) {
            // A number such as 1e999 is well formed but does not fit a double; going back to its
            // start makes the error point at the number and not behind it.
            pos_ = start;
            return fail("expected a number in range");
        }
        out.type_ = Json::Type::Number;
        out.number_ = value;
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

bool Json::parse(std::string_view text, Json& out, std::string& error) {
    // Clears what an earlier parse left, since the reader appends. After a failure `out` may hold
    // the part read so far, so use it only when this returns true.
    out = Json();
    return JsonReader(text).readDocument(out, error);
}

namespace {
void dumpString(std::string& out, const std::string& s) {
    out.push_back('"');
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
}

void dumpValue(std::string& out, const Json& v) {
    switch (v.type()) {
        case Json::Type::Null: out += "null"; break;
        case Json::Type::Bool: out += v.boolean() ? "true" : "false"; break;
        case Json::Type::Number: {
            char buf[64];
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // double: 0.1 stays 0.1 and 3.0 becomes 3. That never needs as much as 64 characters,
            // so the result's error code is not looked at.
            const auto r = std::to_chars(buf, buf + sizeof buf, v.num());
            out.append(buf, r.ptr);
            break;
        }
        case Json::Type::String: dumpString(out, v.str()); break;
        case Json::Type::Array: {
            out.push_back('[');
            bool first = true;
            for (const Json& e : v.elements()) {
                if (!first) out.push_back(',');
                first = false;
                dumpValue(out, e);
            }
            out.push_back(']');
            break;
        }
        case Json::Type::Object: {
            out.push_back('{');
            bool first = true;
            // Members are written in the order they were read, duplicates included, so a dump can
            // be matched against the line it came from.
            for (const auto& [name, value] : v.members()) {
                if (!first) out.push_back(',');
                first = false;
                dumpString(out, name);
                out.push_back(':');
                dumpValue(out, value);
            }
            out.push_back('}');
            break;
        }
    }
}
}  // namespace

std::string Json::dump() const {
    std::string out;
    dumpValue(out, *this);
    return out;
}

}  // namespace scenario
