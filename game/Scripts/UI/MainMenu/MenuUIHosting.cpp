// The main menu's hosting and joining: the host panel and its start, the join panel with the server
// list, and joining by a typed code.
#include <exception>
#include <memory>
#include <optional>

#include "engine/core/App.h"
#include "engine/ui/Animator.h"
#include "engine/ui/InputField.h"
#include "game/Scripts/UI/MainMenu/LoadingScreen.h"
#include "game/Scripts/UI/MainMenu/MenuAds.h"
#include "game/Scripts/UI/MainMenu/MenuUI.h"
#include "game/Scripts/UI/MainMenu/RelayManager.h"
#include "game/Scripts/UI/MainMenu/Shown.h"
#include "net/manager/NetworkManager.h"

using menu_panels::Show;

void MenuUI::Host() {
    Show(startHostUI, true);
    Show(backToMenuBtn, true);
    Show(menuBtns, false);
    Show(changeUsrnmBtn, false);
    ShowNameField(false);
}

void MenuUI::privateGameBtn() {
    isPrivateGame = !isPrivateGame;
    Show(lockImg, isPrivateGame);
}

void MenuUI::StartHost() {
    relayManager->joinCode.clear();
    auto creation = std::make_shared<HostingStart>();
    StartCoroutine(ShowInterAd(creation), "ShowInterAd");
    StartCoroutine(StartHosting(creation), "StartHosting");
}

ta::Routine MenuUI::ShowInterAd(std::shared_ptr<HostingStart> creation) {
    if (auto closed = menu_ads::ShowInterstitialIfReady(true))
        co_await ta::WaitUntil(*closed);
    else
        app().log.Error("InterstitialAd not found in the scene.");
    try {
        ShowLoadingScreen(true);
        // Counted as the creation begins (after the ad): a failure of an earlier one is not this one's,
        // and a count that does not parse fails inside the call.
        creation->failuresBefore = relayManager->failedRelayCreations();
        creation->startedAt = app().time.time;
        relayManager->CreateRelay();
    } catch (const std::exception& e) {
        ShowLoadingScreen(false);
        app().log.Error(std::string("Error in Creating a Relay ") + e.what());
    }
}

// Waits for the join code of this press; gives up, back at the host panel, when the relay creation
// fails or no code comes within the time-out.
ta::Routine MenuUI::StartHosting(std::shared_ptr<const HostingStart> creation) {
    bool failed = false;
    co_await ta::WaitUntil([this, creation, &failed] {
        RelayManager* rm = relayManager.get();
        if (rm != nullptr && !rm->joinCode.empty()) return true;
        const bool begun = creation->startedAt.has_value();
        failed = rm == nullptr || (begun && (rm->failedRelayCreations() > creation->failuresBefore ||
                                             app().time.time >= *creation->startedAt + hostingTimeoutSeconds));
        return failed;
    });
    if (failed) {
        ShowLoadingScreen(false);
        app().log.Error("Hosting could not start: the relay allocation failed or gave no join code");
        co_return;
    }
    auto* manager = ta::net::NetworkManager::Singleton();
    if (manager == nullptr) {
        ShowLoadingScreen(false);
        app().log.Error("Hosting could not start: there is no networking manager");
        co_return;
    }
    // Running already (a join still connecting): no match to load, and no lobby to publish for one.
    if (!manager->StartHost()) {
        ShowLoadingScreen(false);
        app().log.Error("Hosting could not start: the networking did not start as host");
        co_return;
    }
    manager->SceneManager().LoadScene("Game", ta::LoadSceneMode::Single);
    if (!isPrivateGame) relayManager->CreateLobby();
}

void MenuUI::Connect() {
    Show(connectClientUI, true);
    Show(menuBtns, false);
    Show(changeUsrnmBtn, false);
    ShowNameField(false);
    Show(backToMenuBtn, true);
    RefreshLobbies();
    menu_ads::ShowBanner(false);
}

void MenuUI::RefreshLobbies() {
    if (ta::Animator* icon = refreshBtnImgAnim.get()) icon->SetTrigger("Refresh");
    if (RelayManager* rm = relayManager.get()) rm->ListLobbies();
}

void MenuUI::ConnectServer() {
    if (!ClientServerIF || ClientServerIF->text().empty()) {
        app().log.Error("Please enter a valid server code.");
        return;
    }
    auto* manager = ta::net::NetworkManager::Singleton();
    if (manager != nullptr && (manager->IsClient() || manager->IsHost())) manager->Shutdown();
    StartCoroutine(AdToServer(), "AdToServer");
}

ta::Routine MenuUI::AdToServer() {
    if (auto closed = menu_ads::ShowInterstitialIfReady(false)) {
        co_await ta::WaitUntil(*closed);
        ShowLoadingScreen(true);
    } else {
        app().log.Error("InterstitialAd not found in the scene.");
    }
    relayManager->JoinRelay(ClientServerIF->text());
}
