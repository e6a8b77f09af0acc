#pragma once
#include "engine/core/Component.h"

// The boot scene's one job: hand over to the menu and set the frame pacing for the whole run.
class LoadMenu : public ta::Component {
public:
    LoadMenu() { wantsUpdate = false; }
    void Start() override;
};
