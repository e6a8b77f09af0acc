#pragma once
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace ta {

class Canvas;
class GameObject;

// One shown UI object as laid out for this moment.
struct UiNode {
    GameObject* object = nullptr;
    GraphicPlacement placement;
    bool raycastTarget = false;  // an enabled graphic on it takes the pointer
    size_t end = 0;              // one past its last descendant in the node list
};

// The shown UI of every canvas, flattened in draw order: canvases by sorting order, then each canvas's
// objects depth first, a parent before its children, children in sibling order. So a later node is
// drawn over an earlier one, and the topmost thing under the pointer is the last node that holds it.
class UiLayout {
public:
    void Build(const std::vector<Canvas*>& canvases, float screenWidth, float screenHeight);
    const std::vector<UiNode>& nodes() const { return nodes_; }
    const UiNode* Find(const GameObject& object) const;
    // The topmost node whose raycast target holds the point, or null.
    const UiNode* Raycast(Vector2 screenPoint) const;

    // From a parent's canvas units (y up) to screen pixels (y down): x' = ox + sx x, y' = oy - sy y.
    struct Mapping {
        float ox, oy, sx, sy;
    };

private:
    // `placed`: the rect a layout group gives the object instead of its own anchors.
    void Visit(GameObject& object, const UiRect& parentRect, const Mapping& parentMap, float alpha, bool isRoot,
               const UiRect* placed = nullptr);

    std::vector<UiNode> nodes_;
    std::unordered_map<const GameObject*, size_t> index_;
};

}  // namespace ta
