// The local tank's side of the death panel: whether the running match's panel is there, showing or
// hiding it, and filling its texts.
#include <string>

#include "game/Scripts/Player/FX.h"
#include "game/Scripts/UI/Runtime/RespawnMenu.h"

bool FX::DeathPanelLive() {
    return RespawnMenu::Instance() != nullptr;
}

void FX::ShowDeathPanel(bool shown) {
    if (RespawnMenu* panel = RespawnMenu::Instance()) panel->gameObject().SetActive(shown);
}

void FX::FillDeathPanel() {
    RespawnMenu* panel = RespawnMenu::Instance();
    if (!panel) return;
    if (panel->kills) panel->kills->text = std::to_string(kills.Value());
    if (panel->deaths) panel->deaths->text = std::to_string(deaths.Value());
    if (panel->kd) panel->kd->text = KdText(kills.Value(), deaths.Value());
    panel->gameObject().SetActive(true);
}
