#pragma once
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/Scripts/MatchProtocol.h"

class GameManager;
namespace ta {
class Text;
}

// The in-match menu of "Game", a networked object that comes with the scene, owned by the host: the
// join code, the quit flow (the host's quit ends the match for everybody through one networked flag,
// a client leaves alone), the death panel's respawn, the scoreboard buttons and the click sound. Its
// one networked variable is the match protocol's (MatchProtocol.h).
class RuntimeMenu : public match::MatchBehaviour {
public:
    RuntimeMenu() { wantsUpdate = false; }

    // The in-match menu of the running match, set when it starts; one of an earlier, destroyed match
    // scene reads as absent.
    static RuntimeMenu* Instance();

    // Set in the scene.
    ta::Ref<ta::GameObject> menuBtn;
    ta::Ref<ta::GameObject> scoreBoardBtn;
    ta::Ref<ta::GameObject> scoreboard;  // carries the ScoreboardHandler
    ta::Ref<ta::GameObject> quitConfirmUI;
    ta::Ref<ta::GameObject> noInternetPanel;
    ta::Ref<ta::Text> codeText;
    // Found by the name "GameManager" when the scene leaves it empty.
    ta::Ref<GameManager> gm;

    // True once the host ends the match; only the host writes it.
    match::VariableOf<match::rm::serverDisconnected> serverDisconnected =
        match::MakeVariable<match::rm::serverDisconnected>();

    // How long the host waits for its clients to leave before it shuts down anyway.
    static constexpr double kClientsLeaveSeconds = 5;

    std::string_view TypeName() const override { return match::kRuntimeMenu.typeName; }
    void OnNetworkSpawn() override;
    void RegisterNetworkVariables() override;

    void Start() override;
    void OnDestroy() override;

    // Deletes the lobby this peer hosts (if any), shuts the networking down and loads "Menu".
    void DisconnectClient();

    // Button handlers.
    void MenuBtn();
    void CancelQuit();
    void ConfrimQuit();
    void RespawnBtn();
    void ScoreboardOpenBtn();
    void ScoreboardCloseBtn();
    void ClickSound();

    ta::Routine WaitForClientsToDisconnect();
    ta::Routine SpawnPlayerAfterAd();

private:
    void OnServerDisconnectedChanged(bool previous, bool current);
    void OnLeftTheHost();
    void StopHearingTheHost();

    int changeSubscription_ = 0;
    // A client's: its connection to the host has ended.
    ta::Ref<ta::net::NetworkManager> hostGoneSource_;
    int hostGoneSubscription_ = 0;
    // Set once this peer leaves the match by itself, so that the end of its connection is not a second leave.
    bool leaving_ = false;
};
