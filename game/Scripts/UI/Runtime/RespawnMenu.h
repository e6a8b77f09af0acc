#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"  // the tank writes the texts

// The death panel of "Game": shown by the local tank while it is destroyed, with the player's kills,
// deaths and ratio and the respawn button. While it is shown the in-match menu's menu and scoreboard
// buttons are out of the way.
class RespawnMenu : public ta::Component {
public:
    RespawnMenu() { wantsUpdate = false; }

    // The death panel of the running match; one of an earlier, destroyed match scene reads as absent.
    static RespawnMenu* Instance();

    // Set in the scene; written by the local tank.
    ta::Ref<ta::Text> kills;
    ta::Ref<ta::Text> deaths;
    ta::Ref<ta::Text> kd;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void ShowMenuButtons(bool show);
};
