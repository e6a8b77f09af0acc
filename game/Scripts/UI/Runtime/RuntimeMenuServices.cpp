#include "game/Scripts/UI/Runtime/RuntimeMenuServices.h"

namespace runtime_menu {

std::string CurrentJoinCode() {
    return {};
}

void DeleteHostedLobby() {}

bool ShowInterstitialIfReady() {
    return false;
}

bool InterstitialClosed() {
    return true;
}

}  // namespace runtime_menu
