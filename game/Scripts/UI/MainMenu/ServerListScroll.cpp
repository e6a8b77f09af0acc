/*
 * Keeps one index, first_, and turns it into row visibility and button states. The scroll handlers
 * only move the index by one; Apply, which also runs every frame, clamps it against the current
 * rows, so a step past either end is undone before anything is shown.
 */
#include "game/Scripts/UI/MainMenu/ServerListScroll.h"

#include <algorithm>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"

namespace {
// The rows in list order, without those a rebuild is taking away.
std::vector<ta::GameObject*> Rows(const ta::GameObject& content) {
    std::vector<ta::GameObject*> rows;
    for (ta::Transform* child : content.transform().children())
        if (!child->gameObject().destroyPending()) rows.push_back(&child->gameObject());
    return rows;
}
}  // namespace

void ServerListScroll::ScrollUp() {
    --first_;
    Apply();
}

void ServerListScroll::ScrollDown() {
    ++first_;
    Apply();
}

void ServerListScroll::LateUpdate() {
    Apply();
}

void ServerListScroll::Apply() {
    const ta::GameObject* list = content.get();
    if (list == nullptr) return;
    const std::vector<ta::GameObject*> rows = Rows(*list);
    const int count = static_cast<int>(rows.size());
    const int shown = std::max(visibleRows, 1);
    // With 6 rows and 4 shown the index stays within 0 to 2. With fewer rows than fit, the inner
    // max keeps the upper bound at 0, since clamp needs low <= high.
    first_ = std::clamp(first_, 0, std::max(count - shown, 0));
    for (int i = 0; i < count; ++i) rows[i]->SetActive(i >= first_ && i < first_ + shown);
    if (ta::Button* up = upBtn.get()) up->SetInteractable(first_ > 0);
    if (ta::Button* down = downBtn.get()) down->SetInteractable(first_ + shown < count);
}
