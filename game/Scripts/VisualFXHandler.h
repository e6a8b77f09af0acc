#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

// The damage-smoke emitter of a tank. While its object is shown it makes 1 to 4 puffs every 0.8 s at its
// own position, as free objects of the scene; once the tank is destroyed (isAlive false) about three
// puffs in ten are big.
class VisualFXHandler : public ta::Component {
public:
    // Place 0 the small puff, place 1 the big one.
    explicit VisualFXHandler(std::vector<const ta::Prefab*> prefabs = {}) : vfxPrefabs(std::move(prefabs)) {
        wantsUpdate = false;
    }

    bool isAlive = true;

    void OnEnable() override;
    void OnDisable() override;
    void SpawnSmoke();

    // The template place for one puff: the big puff only in the wreck's size class and for a draw above 0.7.
    static int PuffPlace(int vfxSize, float draw);

private:
    std::vector<const ta::Prefab*> vfxPrefabs;
    int vfxSize = 1;
};
