/*
 * Spawns smoke on a timer that runs from enable to disable. A tick picks the size class, then one
 * template per puff through PuffPlace. Once a tick sees isAlive false the class stays 2, since
 * nothing here lowers it again.
 */
#include "game/Scripts/VisualFXHandler.h"

#include "engine/core/App.h"

namespace {
constexpr float kSmokePeriod = 0.8f;
constexpr float kBigPuffAbove = 0.7f;
}  // namespace

void VisualFXHandler::OnEnable() {
    InvokeRepeating("SpawnSmoke", 0, kSmokePeriod, &VisualFXHandler::SpawnSmoke);
}

void VisualFXHandler::OnDisable() {
    CancelInvoke("SpawnSmoke");
}

int VisualFXHandler::PuffPlace(int size, float draw) {
    return size >= 2 && draw > kBigPuffAbove ? 1 : 0;
}

void VisualFXHandler::SpawnSmoke() {
    if (!isAlive) vfxSize = 2;
    const int n = ta::Random::Range(1, 4);
    if (vfxPrefabs.empty()) return;
    for (int i = 0; i < n; ++i) {
        const float draw = vfxSize >= 2 ? ta::Random::value() : 0.0f;
        const auto place = static_cast<size_t>(PuffPlace(vfxSize, draw));
        // With a single template in the list, a big puff falls back to place 0.
        const ta::Prefab* prefab = vfxPrefabs[place < vfxPrefabs.size() ? place : 0];
        if (prefab) ta::Instantiate(*prefab, transform().position(), ta::Quaternion::identity());
    }
}
