#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// Stands in for the menus of "Menu" and "Game" until they are built: hands the scene's no-internet
// panel to the watchdog when it starts, as those menus do.
class NoInternetHandover : public ta::Component {
public:
    NoInternetHandover() { wantsUpdate = false; }

    ta::Ref<ta::GameObject> noInternetPanel;

    void Start() override;
};
