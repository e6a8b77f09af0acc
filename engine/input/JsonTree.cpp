/*
 * Parses JSON text into a tree whose nodes remember the line they began on. The parser pulls
 * characters through CountingIterator, which updates a shared LineTracker, and reports each token
 * to TreeBuilder, which stamps new nodes with the tracker's current token line. Open containers
 * wait on a stack and move into their parent when they close. Failures are recorded in the builder
 * and thrown by ParseJsonWithLines once the parser has returned.
 */
#include "engine/input/JsonTree.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <iterator>
#include <optional>

namespace ta {

namespace {

// Counts lines as the parser consumes the text. The line of the last non-blank character read is the
// line of the token just scanned, even when the scanner has looked one character past it.
struct LineTracker {
    int line = 1;
    int tokenLine = 1;
};

// Copies have their own position but share one tracker, so the text must be walked just once or
// lines would be counted twice.
class CountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* p, LineTracker* t) : p_(p), tracker_(t) {}
    reference operator*() const { return *p_; }
    CountingIterator& operator++() {
        // In "[1\n]" the scanner reads the newline to end the number: line becomes 2 while
        // tokenLine stays 1, the number's line. The cast is needed because isspace is undefined
        // for negative char values.
        if (*p_ == '\n') ++tracker_->line;
        else if (!std::isspace(static_cast<unsigned char>(*p_))) tracker_->tokenLine = tracker_->line;
        ++p_;
        return *this;
    }
    CountingIterator operator++(int) {
        auto copy = *this;
        ++*this;
        return copy;
    }
    bool operator==(const CountingIterator& o) const { return p_ == o.p_; }

private:
    const char* p_ = nullptr;
    LineTracker* tracker_ = nullptr;
};

using Json = nlohmann::json;

// Handlers return true to go on and false to stop the parse.
class TreeBuilder : public nlohmann::json_sax<Json> {
public:
    explicit TreeBuilder(const LineTracker& t) : tracker_(t) {}
    std::optional<JsonNode> root;
    std::optional<JsonSyntaxError> error;

    bool null() override { return Add(Make(JsonNode::Kind::Null)); }
    bool boolean(bool v) override {
        auto n = Make(JsonNode::Kind::Bool);
        n.boolean = v;
        return Add(std::move(n));
    }
    // Integers become doubles, exact up to 2^53; 9007199254740993 would be stored as
    // 9007199254740992.
    bool number_integer(number_integer_t v) override { return Number(static_cast<double>(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Number(static_cast<double>(v)); }
    bool number_float(number_float_t v, const string_t&) override { return Number(v); }
    bool string(string_t& v) override {
        auto n = Make(JsonNode::Kind::String);
        n.text = std::move(v);
        return Add(std::move(n));
    }
    // JSON text has no binary values, but the interface requires the handler.
    bool binary(binary_t&) override { return Add(Make(JsonNode::Kind::Null)); }
    bool start_object(std::size_t) override {
        stack_.push_back(Make(JsonNode::Kind::Object));
        return true;
    }
    bool key(string_t& k) override {
        // A key joins its object when its value is complete, which is before the next key arrives,
        // so this scan sees every earlier key of the object.
        for (const auto& existing : stack_.back().keys) {
            if (existing != k) continue;
            error = JsonSyntaxError{tracker_.tokenLine, "key \"" + k + "\" appears twice in one object"};
            return false;
        }
        keys_.push_back(std::move(k));
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override {
        stack_.push_back(Make(JsonNode::Kind::Array));
        return true;
    }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        // The library's message repeats a position of its own (counted after the character it stopped
        // on); keep only what went wrong.
        std::string what = ex.what();
        if (auto at = what.find("column "); at != std::string::npos)
            if (auto colon = what.find(": ", at); colon != std::string::npos) what = what.substr(colon + 2);
        error = JsonSyntaxError{tracker_.tokenLine, what};
        return false;
    }

private:
    JsonNode Make(JsonNode::Kind kind) const {
        JsonNode n;
        n.kind = kind;
        // Containers are made at their opening bracket, so they carry that line, not the closing
        // one.
        n.line = tracker_.tokenLine;
        return n;
    }
    bool Number(double v) {
        auto n = Make(JsonNode::Kind::Number);
        n.number = v;
        return Add(std::move(n));
    }
    bool Close() {
        JsonNode done = std::move(stack_.back());
        // Popped before Add, so that the parent is on top, or the stack is empty and the node
        // becomes the root.
        stack_.pop_back();
        return Add(std::move(done));
    }
    bool Add(JsonNode n) {
        if (stack_.empty()) {
            root = std::move(n);
        } else {
            JsonNode& parent = stack_.back();
            if (parent.kind == JsonNode::Kind::Object) {
                // Keeps keys[i] paired with items[i] in objects; an array's keys stay empty.
                parent.keys.push_back(std::move(keys_.back()));
                keys_.pop_back();
            }
            parent.items.push_back(std::move(n));
        }
        return true;
    }

    const LineTracker& tracker_;
    std::vector<JsonNode> stack_;
    // Keys still waiting for their values, innermost last: inside {"a":{"b":1}} it holds a and b,
    // and the 1 takes b before the closed inner object takes a.
    std::vector<std::string> keys_;
};

}  // namespace

// Gives null for arrays and scalars too, as they have no keys. The result points into items, so
// changing that vector may invalidate it.
const JsonNode* JsonNode::Find(std::string_view key) const {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return &items[i];
    return nullptr;
}

const char* JsonKindName(JsonNode::Kind kind) {
    switch (kind) {
        case JsonNode::Kind::Null: return "null";
        case JsonNode::Kind::Bool: return "a boolean";
        case JsonNode::Kind::Number: return "a number";
        case JsonNode::Kind::String: return "a string";
        case JsonNode::Kind::Array: return "an array";
        case JsonNode::Kind::Object: return "an object";
    }
    return "?";
}

JsonNode ParseJsonWithLines(std::string_view text) {
    // Declared before the builder and iterators, which refer to it throughout the parse.
    LineTracker tracker;
    TreeBuilder builder(tracker);
    CountingIterator first(text.data(), &tracker), last(text.data() + text.size(), &tracker);
    bool ok = Json::sax_parse(first, last, &builder);
    // Checked before root, because text after a complete value is an error that arises when root
    // is already set.
    if (builder.error) throw *builder.error;
    if (!ok || !builder.root) throw JsonSyntaxError{tracker.tokenLine, "the text is not JSON"};
    return std::move(*builder.root);
}

}  // namespace ta
