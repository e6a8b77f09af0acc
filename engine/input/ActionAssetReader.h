#pragma once
#include <set>
#include <string>

#include "engine/input/InputActionAsset.h"
#include "engine/input/JsonTree.h"

namespace ta {

// Turns the JSON tree of an action asset into the asset, checking everything an asset relies on, so
// that a fault shows as one clear error naming its line instead of a binding that silently does nothing.
class ActionAssetReader {
public:
    explicit ActionAssetReader(std::string source) : source_(std::move(source)) {}
    std::unique_ptr<InputActionAsset> Read(const JsonNode& root);

private:
    [[noreturn]] void Fail(const JsonNode& at, const std::string& what) const;
    void CheckKeys(const JsonNode& object, std::initializer_list<std::string_view> known, const char* what) const;
    const JsonNode& Require(const JsonNode& object, std::string_view key, JsonNode::Kind kind, const char* what) const;
    const JsonNode* Optional(const JsonNode& object, std::string_view key, JsonNode::Kind kind) const;
    std::string Text(const JsonNode& object, std::string_view key, const char* what, bool required) const;
    bool Flag(const JsonNode& object, std::string_view key) const;
    std::string Id(const JsonNode& object);

    void ReadMap(InputActionAsset& asset, const JsonNode& node);
    void ReadAction(InputActionMap& map, const JsonNode& node);
    void ReadBindings(InputActionMap& map, const JsonNode& list);
    void ReadScheme(InputActionAsset& asset, const JsonNode& node);

    std::string source_;
    std::set<std::string> ids_;
};

}  // namespace ta
