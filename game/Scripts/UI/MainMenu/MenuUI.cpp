#include "game/Scripts/UI/MainMenu/MenuUI.h"

#include "game/Scripts/UI/MainMenu/RelayManager.h"
#include "game/Shell/Instance.h"

MenuUI* MenuUI::Instance() {
    return InstanceSlot<MenuUI>::Read();
}

void MenuUI::Start() {
    InstanceSlot<MenuUI>::Write(*this);
}

void MenuUI::RefreshLobbies() {
    if (RelayManager* rm = relayManager.get()) rm->ListLobbies();
}
