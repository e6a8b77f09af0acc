#include "game/Scripts/UI/Runtime/RespawnMenu.h"

#include "engine/core/GameObject.h"
#include "game/Scripts/UI/Runtime/RuntimeMenu.h"
#include "game/Shell/Instance.h"

RespawnMenu* RespawnMenu::Instance() {
    return InstanceSlot<RespawnMenu>::Read();
}

void RespawnMenu::OnEnable() {
    ShowMenuButtons(false);
}

void RespawnMenu::Start() {
    InstanceSlot<RespawnMenu>::Write(*this);
    gameObject().SetActive(false);
}

void RespawnMenu::OnDisable() {
    ShowMenuButtons(true);
}

void RespawnMenu::ShowMenuButtons(bool show) {
    // Only the menu of this match scene, once it has started: at scene start (either start order)
    // and in a second match, whose earlier menu is gone, the buttons keep their state.
    RuntimeMenu* menu = RuntimeMenu::Instance();
    if (menu == nullptr) return;
    if (auto* button = menu->scoreBoardBtn.get()) button->SetActive(show);
    if (auto* button = menu->menuBtn.get()) button->SetActive(show);
}
