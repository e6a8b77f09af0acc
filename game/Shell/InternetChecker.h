#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

// The connectivity watchdog: probes one request at a time, 5 s after the previous one ended, for
// the whole run. While probes fail it shows the current scene's no-internet panel; a loss in "Game"
// leaves the match for "Menu" 5 s later, a recovery in "Menu" reloads it.
class InternetChecker : public ta::Component {
public:
    InternetChecker();

    static InternetChecker* Instance();

    // The current scene's panel, handed over by that scene's menu when it starts.
    ta::Ref<ta::GameObject> noInternetPanel;
    bool isConnected = true;

    // How the match is left when the connection is lost there, handed over by the in-match menu with
    // its panel: as a quit leaves it (a hosted lobby deleted, the networking shut down, "Menu" loaded).
    // Without one, or once its owner has gone with its scene, the return only loads "Menu".
    struct Leave {
        ta::Ref<ta::Component> owner;
        std::function<void()> run;
    };
    Leave leaveMatch;

    // Settings. Any endpoint that answers a plain GET with a status below 400 counts as online.
    std::string probeEndpoint;
    // Without a limit, a probe that never completes would stop the watchdog for good; one that runs
    // out counts as failed. 0: no limit.
    float probeTimeoutSeconds = 10;

    void Start() override;

private:
    ta::Routine CheckInternetRoutine();
    ta::Routine CheckInternetConnection();
    ta::Routine ReturnToMenu();
    void ShowPanel(bool show);
};
