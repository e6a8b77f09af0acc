/*
 * Flattens the shown canvases into one list of nodes with screen rects, in draw order. Build picks
 * and sorts the root canvases, and Visit walks each tree, carrying the parent's rect, the mapping
 * to pixels and the alpha down. Find and Raycast read the list of the last Build; the next Build
 * clears it, so node pointers must not be kept across one.
 */
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace ta {

namespace {

// A nested canvas is drawn as part of the outer one; taken as a root too, it would appear twice.
bool UnderAnotherCanvas(const Canvas& canvas) {
    for (Transform* t = canvas.transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return true;
    return false;
}

}  // namespace

void UiLayout::Build(const std::vector<Canvas*>& canvases, float screenWidth, float screenHeight) {
    nodes_.clear();
    index_.clear();
    std::vector<Canvas*> roots;
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled() && !UnderAnotherCanvas(*c)) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->gameObject().id() < b->gameObject().id();
    });
    for (Canvas* c : roots) {
        float s = c->ScaleFor(screenWidth, screenHeight);
        if (s <= 0) continue;
        // A 1920 by 1080 screen at scale 1.5 is 1280 by 720 units. The mapping starts at the
        // bottom edge: y 0 lands on pixel 1080, y 720 on pixel 0.
        UiRect whole{0, 0, screenWidth / s, screenHeight / s};
        Visit(c->gameObject(), whole, Mapping{0, screenHeight, s, s}, 1, true);
    }
}

void UiLayout::Visit(GameObject& object, const UiRect& parentRect, const Mapping& parentMap, float alpha,
                     bool isRoot, const UiRect* placed) {
    if (!object.activeSelf()) return;
    auto* rt = object.GetComponent<RectTransform>();
    UiRect rect = placed ? *placed : (isRoot || !rt ? parentRect : rt->Compute(parentRect));

    Mapping map = parentMap;
    if (!isRoot) {
        // The object's scale works about its pivot, and on everything under it.
        Vector3 k = object.transform().localScale();
        Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
        float px = rect.x + pivot.x * rect.w;
        float py = rect.y + pivot.y * rect.h;
        // Shifts the origin so the pivot keeps its pixel: with ox 0, sx 2, a pivot at 100 and k.x
        // 0.5, ox becomes 100 and sx 1, and the pivot stays at 200.
        map.ox += parentMap.sx * px * (1 - k.x);
        map.oy -= parentMap.sy * py * (1 - k.y);
        map.sx *= k.x;
        map.sy *= k.y;
    }
    float x0 = map.ox + map.sx * rect.x;
    float x1 = map.ox + map.sx * (rect.x + rect.w);
    float y0 = map.oy - map.sy * (rect.y + rect.h);
    float y1 = map.oy - map.sy * rect.y;

    if (auto* group = object.GetComponent<CanvasGroup>(); group && group->enabled()) alpha *= group->alpha;

    UiNode node;
    node.object = &object;
    // A negative scale swaps the edges; sorting them keeps the width and height from going
    // negative.
    node.placement.rect = {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    node.placement.pixelScale = std::fabs(map.sy);
    node.placement.alpha = alpha;
    for (Graphic* g : object.GetComponents<Graphic>())
        if (g->enabled() && g->raycastTarget) node.raycastTarget = true;
    // An index, not a pointer: the children's push_backs can move the nodes.
    size_t at = nodes_.size();
    index_[&object] = at;
    nodes_.push_back(node);
    auto* list = object.GetComponent<VerticalLayoutGroup>();
    if (list && !list->enabled()) list = nullptr;
    float used = 0;
    for (Transform* child : object.transform().children()) {
        GameObject& c = child->gameObject();
        if (!list) {
            Visit(c, rect, map, alpha, false);
        } else if (c.activeSelf()) {
            UiRect row = list->Place(rect, c.GetComponent<RectTransform>(), used);
            Visit(c, rect, map, alpha, false, &row);
        }
    }
    nodes_[at].end = nodes_.size();
}

const UiNode* UiLayout::Find(const GameObject& object) const {
    auto it = index_.find(&object);
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

const UiNode* UiLayout::Raycast(Vector2 p) const {
    // Backwards, so the node drawn last is met first.
    for (size_t i = nodes_.size(); i-- > 0;) {
        const UiNode& n = nodes_[i];
        if (n.raycastTarget && n.placement.rect.Contains(p.x, p.y)) return &n;
    }
    return nullptr;
}

}  // namespace ta
