#include "engine/ui/RectTransform.h"

namespace ta {

void RectTransform::Set(const RectDef& def) {
    anchorMin = def.anchorMin;
    anchorMax = def.anchorMax;
    pivot = def.pivot;
    anchoredPosition = def.anchoredPosition;
    sizeDelta = def.sizeDelta;
}

UiRect RectTransform::Compute(const UiRect& parent) const {
    float spanX0 = parent.x + anchorMin.x * parent.w;
    float spanX1 = parent.x + anchorMax.x * parent.w;
    float spanY0 = parent.y + anchorMin.y * parent.h;
    float spanY1 = parent.y + anchorMax.y * parent.h;
    float w = spanX1 - spanX0 + sizeDelta.x;
    float h = spanY1 - spanY0 + sizeDelta.y;
    // The pivot sits at the same fraction of the anchors' span as of the element, moved by the offset.
    float pivotX = spanX0 + pivot.x * (spanX1 - spanX0) + anchoredPosition.x;
    float pivotY = spanY0 + pivot.y * (spanY1 - spanY0) + anchoredPosition.y;
    return {pivotX - pivot.x * w, pivotY - pivot.y * h, w, h};
}

Vector2 RectTransform::PivotPoint(const UiRect& parent) const {
    UiRect r = Compute(parent);
    return {r.x + pivot.x * r.w, r.y + pivot.y * r.h};
}

}  // namespace ta
