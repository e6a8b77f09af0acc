#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace ta {
class Button;
class Text;
}  // namespace ta

class RelayManager;

// One row of the server list: a lobby's code and its players of its capacity. A click joins the host's
// relay allocation and the lobby, and gives up after 10 s when the match has not replaced the menu.
class ServerInstanceBtn : public ta::Component {
public:
    ServerInstanceBtn() { wantsUpdate = false; }

    // Filled by the lobby listing.
    ta::Ref<ta::Text> serverCode;
    ta::Ref<ta::Text> currentPlayers;
    ta::Ref<ta::Text> maxPlayers;
    std::string lobbyId;

    void Start() override;
    void OnButtonClick();

private:
    ta::Routine ShowInterstitialAd();

    ta::Ref<RelayManager> rm;
    ta::Ref<ta::Button> thisBtn;
};
