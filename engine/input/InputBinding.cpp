/*
 * Splits a binding's group text and tests bindings against a mask by exact, case-sensitive
 * comparison.
 */
#include "engine/input/InputBinding.h"

#include <algorithm>

namespace ta {

std::vector<std::string> InputBinding::groupList() const {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= groups.size()) {
        size_t end = groups.find(';', start);
        if (end == std::string::npos) end = groups.size();
        // Skips empty entries: ";Pad" finds ';' at 0 and adds nothing, then takes "Pad" from 1 and
        // ends with start at 5, past the size of 4.
        if (end > start) out.push_back(groups.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool InputBinding::InGroup(std::string_view group) const {
    auto list = groupList();
    return std::find(list.begin(), list.end(), group) != list.end();
}

bool InputBinding::Matches(const InputBinding& other) const {
    if (!id.empty() && id != other.id) return false;
    if (!name.empty() && name != other.name) return false;
    if (!path.empty() && path != other.path) return false;
    if (!action.empty() && action != other.action) return false;
    if (groups.empty()) return true;
    // One shared group is enough.
    auto wanted = groupList();
    return std::any_of(wanted.begin(), wanted.end(), [&](const std::string& g) { return other.InGroup(g); });
}

}  // namespace ta
