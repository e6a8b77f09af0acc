#include "game/Scripts/UI/Runtime/RuntimeMenu.h"

void RuntimeMenu::OnNetworkSpawn() {}

void RuntimeMenu::RegisterNetworkVariables() {
    Register<match::rm::serverDisconnected>(serverDisconnected);
}
