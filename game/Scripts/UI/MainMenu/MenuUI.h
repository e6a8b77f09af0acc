#pragma once
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace ta {
class Animator;
class InputField;
}  // namespace ta

class RelayManager;

// The main menu of "Menu": its panels, buttons and fields, linked to the matchmaking layer by the
// poll "InitRM". Handlers are public and named after their buttons; the scene binds them.
class MenuUI : public ta::Component {
public:
    MenuUI() { wantsUpdate = false; }

    static MenuUI* Instance();
    // True once the player logged in during this run of the game; never reset.
    static bool& loggedIn();

    // Scene objects; an absent one is left alone.
    ta::Ref<ta::GameObject> loginPanel;
    ta::Ref<ta::GameObject> tutorialPanel;
    ta::Ref<ta::GameObject> menuBtns;
    ta::Ref<ta::GameObject> startHostUI;
    ta::Ref<ta::GameObject> connectClientUI;
    ta::Ref<ta::GameObject> changeUsrnmBtn;
    ta::Ref<ta::GameObject> changeUsrnmUI;
    ta::Ref<ta::GameObject> quitConfirmUI;
    ta::Ref<ta::GameObject> backToMenuBtn;
    // What the tank-colour button reveals while the menu buttons are hidden.
    ta::Ref<ta::GameObject> tankColorUI;
    ta::Ref<ta::Animator> refreshBtnImgAnim;
    ta::Ref<ta::GameObject> serverListContent;
    const ta::Prefab* serverInstanceBtn = nullptr;
    ta::Ref<ta::GameObject> noInternetPanel;
    ta::Ref<ta::GameObject> lockImg;
    // The name field; its object carries the animator with "SetUsername" and "ResetUsername".
    ta::Ref<ta::InputField> username;
    // Players of a hosted match, host included; read when the relay allocation is made.
    ta::Ref<ta::InputField> maxPlayersIF;
    ta::Ref<ta::InputField> ClientServerIF;

    bool boolFlag = false;
    bool isPrivateGame = false;
    ta::Ref<RelayManager> relayManager;
    // How long a hosting start waits for its join code, from the start of its relay creation (after
    // the interstitial), before it gives up.
    float hostingTimeoutSeconds = 40;

    void Start() override;
    void InitRM();

    void Login();
    void ResetUsername();
    void TankColorBtn();
    void BackToMenu();
    void ShowTutorial();
    void Quit();
    void ConfirmQuit();
    void CancelQuit();
    void ClickSound();

    void Host();
    void privateGameBtn();
    void StartHost();
    void Connect();
    void RefreshLobbies();
    void ConnectServer();

private:
    // One press's relay creation, shared by its two routines: when it began (after the interstitial)
    // and how many creations had failed before it.
    struct HostingStart {
        std::optional<double> startedAt;
        int failuresBefore = 0;
    };
    ta::Routine QuitConfirm();
    ta::Routine ShowInterAd(std::shared_ptr<HostingStart> creation);
    ta::Routine StartHosting(std::shared_ptr<const HostingStart> creation);
    ta::Routine AdToServer();
    void ShowNameField(bool show);
    void LockNameField(bool locked);
    void NameTrigger(const char* trigger);
};
