#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ta {

// A parsed JSON value that remembers the line it starts on, so that a reader of our own formats can say
// where a fault is.
struct JsonNode {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    int line = 1;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonNode> items;    // of an array, or the values of an object
    std::vector<std::string> keys;  // of an object, one per value, in order

    const JsonNode* Find(std::string_view key) const;
};

const char* JsonKindName(JsonNode::Kind kind);

struct JsonSyntaxError : std::runtime_error {
    JsonSyntaxError(int line_, const std::string& what) : std::runtime_error(what), line(line_) {}
    int line;
};

// Throws JsonSyntaxError for malformed text or a key given twice in one object.
JsonNode ParseJsonWithLines(std::string_view text);

}  // namespace ta
