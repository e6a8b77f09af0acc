#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace ta {
class Animator;
class InputField;
}  // namespace ta

class RelayManager;

// The main menu of "Menu": its panels, buttons and fields, linked to the matchmaking layer.
class MenuUI : public ta::Component {
public:
    MenuUI() { wantsUpdate = false; }

    static MenuUI* Instance();

    // The name field; its object carries the animator with "SetUsername" and "ResetUsername".
    ta::Ref<ta::InputField> username;
    // Players of a hosted match, host included; read when the relay allocation is made.
    ta::Ref<ta::InputField> maxPlayersIF;
    // The server list: the rows' container and the row template.
    ta::Ref<ta::GameObject> serverListContent;
    const ta::Prefab* serverInstanceBtn = nullptr;

    ta::Ref<RelayManager> relayManager;

    // Plays the refresh icon's "Refresh" and has the matchmaking layer rebuild the server list.
    void RefreshLobbies();

    void Start() override;
};
