#pragma once

namespace ta {
class App;
class GameObject;
}  // namespace ta

// The object "NetworkManager": the networking manager, its relay transport and the matchmaking layer.
// Made by the first load of "Menu" and kept for the whole run, so there is always exactly one; later
// loads of "Menu" find it.
ta::GameObject& EnsureNetworkManager(ta::App& app);

namespace ta {
struct Prefab;
}

// The menu's camera and canvas with MenuUI and every panel; "Menu" is this and the NetworkManager object.
void BuildMenuInterface(ta::App& app);

// The server list's row template "ServerInstanceBtn": a button showing a lobby's code and its players of
// its capacity. Registered once per App.
const ta::Prefab& ServerRowTemplate(ta::App& app);
