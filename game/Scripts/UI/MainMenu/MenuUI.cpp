/*
 * Drives the main menu by switching scene panels on and off, with the name field locked except
 * while a name is being entered. Start sets off a poll that looks for the RelayManager; once
 * found, the two are linked and either the login panel or the logged-in menu appears. Login uses
 * that link unchecked, so it must not run before the poll has succeeded. The login flag belongs to
 * the app rather than this component, so a menu scene loaded again skips the login panel.
 */
#include "game/Scripts/UI/MainMenu/MenuUI.h"

#include "engine/core/App.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Animator.h"
#include "engine/ui/InputField.h"
#include "game/Scripts/UI/MainMenu/MenuAds.h"
#include "game/Scripts/UI/MainMenu/RelayManager.h"
#include "game/Scripts/UI/MainMenu/Shown.h"
#include "game/Shell/Instance.h"
#include "game/Shell/InternetChecker.h"
#include "game/Shell/SFXManager.h"

using menu_panels::Show;
using menu_panels::Shown;

namespace {
constexpr int kClickSound = 7;

struct MenuRunState {
    bool loggedIn = false;
};


}  // namespace

MenuUI* MenuUI::Instance() {
    return InstanceSlot<MenuUI>::Read();
}

bool& MenuUI::loggedIn() {
    return ta::App::Current().Get<MenuRunState>().loggedIn;
}

void MenuUI::Start() {
    InstanceSlot<MenuUI>::Write(*this);
    InvokeRepeating("InitRM", 0, 0.5f, &MenuUI::InitRM);
    if (InternetChecker* watchdog = InternetChecker::Instance()) watchdog->noInternetPanel = noInternetPanel;
}

void MenuUI::InitRM() {
    ta::GameObject* object = app().Find("NetworkManager");
    RelayManager* rm = object ? object->GetComponent<RelayManager>() : nullptr;
    if (rm == nullptr) return;
    relayManager = rm;
    // Without this the poll would reset the panels every half second.
    CancelInvoke("InitRM");
    // Must precede GetUsername, which reaches the name field through this link.
    rm->menuUI = this;
    if (loggedIn()) {
        rm->GetUsername();
        Show(loginPanel, false);
        LockNameField(true);
        NameTrigger("SetUsername");
        Show(menuBtns, true);
        Show(changeUsrnmBtn, true);
        ShowNameField(true);
    } else {
        Show(loginPanel, true);
        Show(menuBtns, false);
        Show(changeUsrnmBtn, false);
    }
}

void MenuUI::Login() {
    loggedIn() = true;
    ta::InputField& field = *username;
    // RelayManager writes the service's answer back into this field, so a suffix could otherwise
    // be submitted again: "Ann#12" is sent as "Ann". A text starting with '#' becomes empty, which
    // RelayManager replaces with "Player".
    if (const auto cut = field.text().find('#'); cut != std::string::npos) field.SetText(field.text().substr(0, cut));
    // A missing key reads as 0, so the tutorial opens at the first login only; the stored 1 skips
    // it in later runs too.
    if (ta::PlayerPrefs::GetInt("firstLaunch", 0) == 0) {
        ta::PlayerPrefs::SetInt("firstLaunch", 1);
        menu_ads::LoadInterstitial();
        Show(tutorialPanel, true);
        menu_ads::ShowBanner(false);
    }
    // Returns before the service answers, so the menu opens even if the name is later refused.
    relayManager->SetUsername(field.text());
    LockNameField(true);
    NameTrigger("SetUsername");
    Show(loginPanel, false);
    Show(changeUsrnmUI, false);
    Show(menuBtns, true);
    Show(changeUsrnmBtn, true);
}

void MenuUI::ResetUsername() {
    NameTrigger("ResetUsername");
    Show(menuBtns, false);
    Show(changeUsrnmBtn, false);
    // The colours, open beside the change-name button, would lie over the field and its buttons.
    Show(tankColorUI, false);
    LockNameField(false);
    Show(changeUsrnmUI, true);
}

// The first press sets the flag and swaps the buttons for the colours; the second clears it and
// goes through BackToMenu, which also restores the name field and banner.
void MenuUI::TankColorBtn() {
    boolFlag = !boolFlag;
    Show(menuBtns, !boolFlag);
    Show(tankColorUI, boolFlag);
    if (!boolFlag) BackToMenu();
}

void MenuUI::BackToMenu() {
    if (Shown(tutorialPanel)) Show(tutorialPanel, false);
    Show(menuBtns, true);
    Show(changeUsrnmBtn, true);
    ShowNameField(true);
    Show(backToMenuBtn, false);
    Show(startHostUI, false);
    Show(connectClientUI, false);
    // Leaving a name change this way sends nothing to the service; it only locks the field and
    // plays its trigger.
    if (Shown(changeUsrnmUI)) {
        Show(changeUsrnmUI, false);
        NameTrigger("SetUsername");
        LockNameField(true);
    }
    menu_ads::ShowBanner(true);
}

void MenuUI::ShowTutorial() {
    menu_ads::ShowInterstitial();
    Show(tutorialPanel, true);
    menu_ads::ShowBanner(false);
}

void MenuUI::Quit() {
    StartCoroutine(QuitConfirm(), "QuitConfirm");
}

// The confirmation follows 0.1 s after the ad request, whether or not an ad appeared.
ta::Routine MenuUI::QuitConfirm() {
    menu_ads::ShowInterstitial();
    co_await ta::WaitForSeconds(0.1f);
    Show(menuBtns, false);
    Show(changeUsrnmBtn, false);
    ShowNameField(false);
    Show(quitConfirmUI, true);
}

void MenuUI::ConfirmQuit() {
    app().Quit();
}

void MenuUI::CancelQuit() {
    Show(quitConfirmUI, false);
    Show(menuBtns, true);
    Show(changeUsrnmBtn, true);
    ShowNameField(true);
}

void MenuUI::ClickSound() {
    if (SFXManager* sfx = SFXManager::Instance()) sfx->PlaySFX({0, 0, 0}, kClickSound);
}

void MenuUI::ShowNameField(bool show) {
    if (ta::InputField* field = username.get()) field->gameObject().SetActive(show);
}

void MenuUI::LockNameField(bool locked) {
    if (ta::InputField* field = username.get()) field->SetInteractable(!locked);
}

void MenuUI::NameTrigger(const char* trigger) {
    ta::InputField* field = username.get();
    if (auto* animator = field ? field->gameObject().GetComponent<ta::Animator>() : nullptr) animator->SetTrigger(trigger);
}
