// The local tank's side of the death panel: whether the running match's panel is there, showing or
// hiding it, and filling its texts.
#include <string>

#include "game/Scripts/Player/FX.h"

#if __has_include("game/Scripts/UI/Runtime/RespawnMenu.h")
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
    (*panel->kills).text = std::to_string(kills.Value());
    (*panel->deaths).text = std::to_string(deaths.Value());
    (*panel->kd).text = KdText(kills.Value(), deaths.Value());
    panel->gameObject().SetActive(true);
}

#else
// The death panel comes with the in-match menu; until then there is none to show.
bool FX::DeathPanelLive() {
    return false;
}
void FX::ShowDeathPanel(bool) {}
void FX::FillDeathPanel() {}
#endif
