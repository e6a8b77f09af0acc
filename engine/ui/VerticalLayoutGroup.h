#pragma once
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace ta {

// Stacks the shown children of its object from the top down in sibling order, as a list of rows (the
// server list, the scoreboard): each child keeps its own height (its sizeDelta.y) and takes the width
// inside the padding; its anchors and offset play no part while it is in the list. Hidden children
// leave no gap.
class VerticalLayoutGroup final : public Component {
public:
    VerticalLayoutGroup() { wantsUpdate = false; }

    float spacing = 0;
    float paddingLeft = 0;
    float paddingRight = 0;
    float paddingTop = 0;
    bool childForceExpandWidth = true;  // false: each child keeps its own width, at the left

    // The rect of the next child inside `content`, given how much of the height the earlier rows use;
    // `used` grows by the row and the spacing.
    UiRect Place(const UiRect& content, const RectTransform* child, float& used) const;
};

}  // namespace ta
