#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// The overlay canvas that outlives scene loads. Other parts show and hide its panels directly.
class GlobalCanvas : public ta::Component {
public:
    GlobalCanvas() { wantsUpdate = false; }

    // The canvas that woke last.
    static GlobalCanvas* Instance();

    ta::Ref<ta::GameObject> loadingScreenPanel;
    // Covers the screen while a full-screen ad is open.
    ta::Ref<ta::GameObject> blackScreenPanel;

    void Awake() override;
};
