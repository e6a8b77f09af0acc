/*
 * Places one row per call; the caller carries `used` from row to row.
 */
#include "engine/ui/VerticalLayoutGroup.h"

namespace ta {

UiRect VerticalLayoutGroup::Place(const UiRect& content, const RectTransform* child, float& used) const {
    float inner = content.w - paddingLeft - paddingRight;
    float h = child ? child->sizeDelta.y : 0;
    float w = childForceExpandWidth || !child ? inner : child->sizeDelta.x;
    // y grows upwards: content y 0 and h 100, paddingTop 5 and used 20 give top 75, so a row 30
    // high sits at y 45.
    float top = content.y + content.h - paddingTop - used;
    used += h + spacing;
    return {content.x + paddingLeft, top - h, w, h};
}

}  // namespace ta
