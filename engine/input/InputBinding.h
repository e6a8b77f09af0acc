#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ta {

// One binding as stored in the asset. A composite ("2DVector") is followed by its parts.
struct InputBinding {
    std::string id;
    std::string name;    // a composite's own name ("WASD") or a part's ("up")
    std::string path;    // a control path, or the composite's kind
    std::string groups;  // as stored, entries separated by ';' (";Keyboard & Mouse")
    std::string action;
    bool isComposite = false;
    bool isPartOfComposite = false;

    // The non-empty entries of `groups`.
    std::vector<std::string> groupList() const;
    bool InGroup(std::string_view group) const;

    // Used as a mask: every field set here must match the other binding; for groups, the other binding
    // must belong to one of them. An empty mask matches every binding.
    bool Matches(const InputBinding& other) const;
    static InputBinding MaskByGroup(std::string group) { return InputBinding{.groups = std::move(group)}; }
};

}  // namespace ta
