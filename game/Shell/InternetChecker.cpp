#include "game/Shell/InternetChecker.h"

#include "engine/core/App.h"
#include "engine/web/WebRequest.h"
#include "game/GameSettings.h"
#include "game/Shell/Instance.h"

namespace {
constexpr float kProbePauseSeconds = 5;
constexpr float kReturnDelaySeconds = 5;
}  // namespace

// A default; the boot scene replaces the endpoint with the one from its settings before the first
// probe.
InternetChecker::InternetChecker()
    : probeEndpoint(ConnectivityEndpoint(GameSettings::DefaultServicesAddress())) {
    wantsUpdate = false;
}

InternetChecker* InternetChecker::Instance() {
    return InstanceSlot<InternetChecker>::Read();
}

void InternetChecker::Start() {
    InstanceSlot<InternetChecker>::Write(*this);
    StartCoroutine(CheckInternetRoutine(), "CheckInternetRoutine");
}

ta::Routine InternetChecker::CheckInternetRoutine() {
    while (true) {
        // Waiting for the inner routine keeps probes from overlapping: one that runs out after 10
        // s puts the next 15 s after its start.
        co_await StartCoroutine(CheckInternetConnection(), "CheckInternetConnection");
        co_await ta::WaitForSeconds(kProbePauseSeconds);
    }
}

ta::Routine InternetChecker::CheckInternetConnection() {
    auto request = ta::WebRequest::Get(probeEndpoint);
    request->timeoutSeconds = probeTimeoutSeconds;
    (void)request->Send();
    // A named awaiter: gcc 12 destroys a lambda temporary inside a co_await expression twice.
    ta::WaitUntil done([request] { return request->isDone(); });
    co_await done;

    if (!request->error().empty()) {
        ShowPanel(true);
        if (isConnected) {
            isConnected = false;
            if (app().activeSceneName() == "Game") StartCoroutine(ReturnToMenu(), "ReturnToMenu");
            ta::Debug::Log("Internet lost!");
        }
    } else if (!isConnected) {
        isConnected = true;
        ShowPanel(false);
        if (app().activeSceneName() == "Menu") app().LoadScene("Menu");
        ta::Debug::Log("Internet restored!");
    }
}

// Not cancelled when the connection comes back in the meantime. A plain load would leave the player in
// the menu still hosting or connected, the session (and a hosted lobby's heartbeat) running on under it.
ta::Routine InternetChecker::ReturnToMenu() {
    co_await ta::WaitForSeconds(kReturnDelaySeconds);
    if (leaveMatch.owner && leaveMatch.run)
        leaveMatch.run();
    else
        app().LoadScene("Menu");
}

// Between a scene load and the new menu's hand-over the panel is gone with the old scene: skip it.
void InternetChecker::ShowPanel(bool show) {
    if (ta::GameObject* panel = noInternetPanel.get()) panel->SetActive(show);
}
