/*
 * Turns the JSON text of an input action asset into an InputActionAsset, refusing unknown keys,
 * wrong kinds and repeated names with an InputAssetError that carries the source and line. Read
 * goes through the maps, then the control schemes, and last gathers a flat list of all actions.
 * Within a map the actions come before the bindings, because a binding finds its action by name.
 * The asset stays in a unique_ptr until it is complete, so a failure leaves no half-read asset
 * behind.
 */
#include "engine/input/ActionAssetReader.h"

#include <algorithm>

namespace ta {

namespace {

using Kind = JsonNode::Kind;

// Matches exact lower-case names. On false, part is left unset, so the result must be checked
// before using it.
bool ParsePart(std::string_view name, CompositePart& part) {
    if (name == "up") part = CompositePart::Up;
    else if (name == "down") part = CompositePart::Down;
    else if (name == "left") part = CompositePart::Left;
    else if (name == "right") part = CompositePart::Right;
    else return false;
    return true;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view json, std::string source) {
    JsonNode root;
    try {
        root = ParseJsonWithLines(json);
    } catch (const JsonSyntaxError& e) {
        // Syntax errors become the same type as errors in the content, so a caller has one type to
        // catch for both.
        throw InputAssetError(source, e.line, e.what());
    }
    // A new reader for each asset, so ids need to be unique only within one asset.
    return ActionAssetReader(std::move(source)).Read(root);
}

// Always throws. Callers count on that: after a failed check they go on without a return, often
// straight to using the pointer they checked.
void ActionAssetReader::Fail(const JsonNode& at, const std::string& what) const {
    throw InputAssetError(source_, at.line, what);
}

// Stops at the first unknown key, so a misspelled optional key is reported instead of being
// silently taken as absent. For example, "option" in a device gives: unknown key "option" in a
// device requirement (known: "path", "optional", "or").
void ActionAssetReader::CheckKeys(const JsonNode& object, std::initializer_list<std::string_view> known,
                                  const char* what) const {
    for (size_t i = 0; i < object.keys.size(); ++i) {
        const std::string& key = object.keys[i];
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        std::string list;
        for (auto k : known) list += (list.empty() ? "" : ", ") + Quoted(k);
        // keys and items run in parallel, so items[i] gives the line of the offending value.
        Fail(object.items[i], "unknown key " + Quoted(key) + " in " + what + " (known: " + list + ")");
    }
}

const JsonNode& ActionAssetReader::Require(const JsonNode& object, std::string_view key, Kind kind,
                                           const char* what) const {
    const JsonNode* n = object.Find(key);
    // A missing key has no line of its own, so the enclosing object's is reported; a wrong kind is
    // reported at the value itself.
    if (!n) Fail(object, std::string(what) + " has no " + Quoted(key));
    if (n->kind != kind) Fail(*n, Quoted(key) + " of " + what + " must be " + JsonKindName(kind) + ", not " + JsonKindName(n->kind));
    return *n;
}

// Null means the key is absent. A key that is present with the wrong kind is still an error, not a
// default.
const JsonNode* ActionAssetReader::Optional(const JsonNode& object, std::string_view key, Kind kind) const {
    const JsonNode* n = object.Find(key);
    if (n && n->kind != kind) Fail(*n, Quoted(key) + " must be " + JsonKindName(kind) + ", not " + JsonKindName(n->kind));
    return n;
}

std::string ActionAssetReader::Text(const JsonNode& object, std::string_view key, const char* what, bool required) const {
    if (required) return Require(object, key, Kind::String, what).text;
    const JsonNode* n = Optional(object, key, Kind::String);
    // An absent optional text and an empty one look the same to the caller.
    return n ? n->text : std::string();
}

bool ActionAssetReader::Flag(const JsonNode& object, std::string_view key) const {
    const JsonNode* n = Optional(object, key, Kind::Bool);
    return n && n->boolean;
}

std::string ActionAssetReader::Id(const JsonNode& object) {
    std::string id = Text(object, "id", "", false);
    // Maps, actions and bindings share one set of ids, so an action and a binding cannot have the
    // same one either. Empty or absent ids are not recorded and may repeat.
    if (!id.empty() && !ids_.insert(id).second) Fail(*object.Find("id"), "id " + Quoted(id) + " is used twice");
    return id;
}

std::unique_ptr<InputActionAsset> ActionAssetReader::Read(const JsonNode& root) {
    if (root.kind != Kind::Object) Fail(root, "an action asset must be an object, not " + std::string(JsonKindName(root.kind)));
    CheckKeys(root, {"name", "maps", "controlSchemes"}, "the asset");
    std::unique_ptr<InputActionAsset> asset(new InputActionAsset());
    asset->name_ = Text(root, "name", "the asset", false);
    for (const auto& m : Require(root, "maps", Kind::Array, "the asset").items) ReadMap(*asset, m);
    if (const JsonNode* schemes = Optional(root, "controlSchemes", Kind::Array))
        for (const auto& s : schemes->items) ReadScheme(*asset, s);
    // Done once all maps are filled. The list holds plain pointers to actions that the maps own,
    // in map order and then action order.
    for (const auto& m : asset->maps_)
        for (const auto& a : m->actions_) asset->allActions_.push_back(a.get());
    return asset;
}

void ActionAssetReader::ReadMap(InputActionAsset& asset, const JsonNode& node) {
    if (node.kind != Kind::Object) Fail(node, "an action map must be an object");
    CheckKeys(node, {"name", "id", "actions", "bindings"}, "an action map");
    std::string name = Text(node, "name", "an action map", true);
    if (name.empty()) Fail(node, "an action map has an empty name");
    // The map joins the asset only at the end of this method, so this search sees just the maps
    // read before it.
    if (asset.FindActionMap(name)) Fail(node, "action map " + Quoted(name) + " appears twice");
    std::unique_ptr<InputActionMap> map(new InputActionMap(asset));
    map->name_ = name;
    map->id_ = Id(node);
    for (const auto& a : Require(node, "actions", Kind::Array, "an action map").items) ReadAction(*map, a);
    if (const JsonNode* bindings = Optional(node, "bindings", Kind::Array)) ReadBindings(*map, *bindings);
    asset.maps_.push_back(std::move(map));
}

void ActionAssetReader::ReadAction(InputActionMap& map, const JsonNode& node) {
    if (node.kind != Kind::Object) Fail(node, "an action must be an object");
    CheckKeys(node, {"name", "id", "type", "expectedControlType", "initialStateCheck"}, "an action");
    std::string name = Text(node, "name", "an action", true);
    if (name.empty() || name.find('/') != std::string::npos)
        Fail(node, "action name " + Quoted(name) + " must be non-empty and without '/'");
    // Names must be unique only within their map; two maps may each have an action of the same
    // name.
    if (map.FindAction(name)) Fail(node, "action " + Quoted(name) + " appears twice in map " + Quoted(map.name_));
    std::unique_ptr<InputAction> action(new InputAction(map));
    action->name_ = name;
    action->id_ = Id(node);
    // The node itself is kept, not just its text, so an unknown type is reported at its own line.
    const JsonNode& type = Require(node, "type", Kind::String, "an action");
    if (type.text == "value") action->type_ = InputActionType::Value;
    else if (type.text == "button") action->type_ = InputActionType::Button;
    else Fail(type, "action " + Quoted(name) + " has type " + Quoted(type.text) + " (known: \"value\", \"button\")");
    action->expectedControlType_ = Text(node, "expectedControlType", "an action", false);
    const auto& expected = action->expectedControlType_;
    // Anything that fails here is non-empty, so the key was present and the Find below cannot give
    // null.
    if (expected != "" && expected != "Vector2" && expected != "Button" && expected != "Axis")
        Fail(*node.Find("expectedControlType"), "action " + Quoted(name) + " expects control type " + Quoted(expected) +
                                                    " (known: \"\", \"Vector2\", \"Button\", \"Axis\")");
    action->initialStateCheck_ = Flag(node, "initialStateCheck");
    map.actions_.push_back(std::move(action));
}

// The list is flat: a composite is followed directly by its parts. Every entry goes into
// bindings_, but only plain bindings and composites get an entry in the action's resolved_; parts
// hang on their composite. For example, a composite, "up", "down" and a plain binding take indices
// 0 to 3 and yield two resolved entries: binding 0 with parts 1 and 2, and binding 3.
void ActionAssetReader::ReadBindings(InputActionMap& map, const JsonNode& list) {
    // Points into an action's resolved_, where adding an entry may move the others. Parts add
    // none, and closeComposite clears the pointer before the next entry is added.
    InputAction::Resolved* composite = nullptr;  // the composite that parts may follow
    const JsonNode* compositeNode = nullptr;
    auto closeComposite = [&] {
        if (composite && composite->parts.empty()) Fail(*compositeNode, "composite " + Quoted(map.bindings_[composite->binding].name) + " has no parts");
        composite = nullptr;
    };
    for (const auto& node : list.items) {
        if (node.kind != Kind::Object) Fail(node, "a binding must be an object");
        CheckKeys(node, {"id", "name", "path", "groups", "action", "composite", "part"}, "a binding");
        InputBinding b;
        b.id = Id(node);
        b.name = Text(node, "name", "a binding", false);
        // Required for composites too, where it names the kind of composite instead of a control.
        b.path = Text(node, "path", "a binding", true);
        b.groups = Text(node, "groups", "a binding", false);
        b.action = Text(node, "action", "a binding", true);
        b.isComposite = Flag(node, "composite");
        b.isPartOfComposite = Flag(node, "part");
        if (b.isComposite && b.isPartOfComposite) Fail(node, "a binding cannot be both a composite and a part");
        InputAction* action = map.FindAction(b.action);
        if (!action) Fail(node, "binding " + Quoted(b.path) + " names action " + Quoted(b.action) + ", which map " + Quoted(map.name_) + " lacks");
        // The place this binding will take in bindings_; it holds because each pass of the loop
        // appends exactly one binding.
        int index = static_cast<int>(map.bindings_.size());

        if (b.isPartOfComposite) {
            // A plain binding in between ends the composite, so a part after it is refused as
            // well.
            if (!composite) Fail(node, "part " + Quoted(b.name) + " does not follow a composite");
            if (map.bindings_[composite->binding].action != b.action)
                Fail(node, "part " + Quoted(b.name) + " is for action " + Quoted(b.action) + " but its composite is for " +
                               Quoted(map.bindings_[composite->binding].action));
            CompositePart part;
            // A part's direction comes from its name. The same direction may occur more than once
            // in a composite.
            if (!ParsePart(b.name, part)) Fail(node, "a 2DVector composite has no part " + Quoted(b.name) + " (known: \"up\", \"down\", \"left\", \"right\")");
            try {
                composite->parts.push_back({index, part, ParseControlPath(b.path)});
            } catch (const std::invalid_argument& e) {
                // Adds the source and line, which the path parser's own exception lacks.
                Fail(node, e.what());
            }
            map.bindings_.push_back(std::move(b));
            continue;
        }
        // Anything but a part ends the composite before it, which must have received a part by
        // now.
        closeComposite();
        InputAction::Resolved r{.binding = index};
        if (b.isComposite) {
            if (b.path != "2DVector") Fail(node, "unknown composite " + Quoted(b.path) + " (known: \"2DVector\")");
            r.composite = true;
        } else {
            try {
                r.control = ParseControlPath(b.path);
            } catch (const std::invalid_argument& e) {
                Fail(node, e.what());
            }
            // Checked for plain bindings only: a composite makes its vector out of parts that may
            // be buttons. It relies on the action's type and expected control having been read
            // already.
            if (action->givesVector() && !r.control.givesVector)
                Fail(node, "binding " + Quoted(b.path) + " gives a button, but action " + Quoted(b.action) + " expects Vector2");
        }
        action->resolved_.push_back(std::move(r));
        if (b.isComposite) {
            // Taken after the push_back, since the parts must go to the stored entry and r has
            // been moved from.
            composite = &action->resolved_.back();
            compositeNode = &node;
        }
        map.bindings_.push_back(std::move(b));
    }
    // Without this, a composite without parts at the very end of the list would go unnoticed.
    closeComposite();
}

void ActionAssetReader::ReadScheme(InputActionAsset& asset, const JsonNode& node) {
    if (node.kind != Kind::Object) Fail(node, "a control scheme must be an object");
    CheckKeys(node, {"name", "bindingGroup", "devices"}, "a control scheme");
    InputControlScheme scheme;
    scheme.name = Text(node, "name", "a control scheme", true);
    if (scheme.name.empty()) Fail(node, "a control scheme has an empty name");
    if (asset.FindControlSchemeIndex(scheme.name) >= 0) Fail(node, "control scheme " + Quoted(scheme.name) + " appears twice");
    // Not compared with the groups of the bindings, so a group that no binding uses is accepted.
    scheme.bindingGroup = Text(node, "bindingGroup", "a control scheme", false);
    if (const JsonNode* devices = Optional(node, "devices", Kind::Array)) {
        for (const auto& d : devices->items) {
            if (d.kind != Kind::Object) Fail(d, "a device requirement must be an object");
            CheckKeys(d, {"path", "optional", "or"}, "a device requirement");
            InputDeviceRequirement req;
            req.controlPath = Text(d, "path", "a device requirement", true);
            // Serves only to check the name; the requirement keeps the path as text.
            DeviceLayout layout;
            if (!ParseLayoutName(req.controlPath, layout))
                Fail(d, "unknown device " + Quoted(req.controlPath) + " (known: \"<Keyboard>\", \"<Gamepad>\", \"<Mouse>\")");
            req.isOptional = Flag(d, "optional");
            req.isOR = Flag(d, "or");
            scheme.deviceRequirements.push_back(std::move(req));
        }
    }
    asset.schemes_.push_back(std::move(scheme));
}

}  // namespace ta
