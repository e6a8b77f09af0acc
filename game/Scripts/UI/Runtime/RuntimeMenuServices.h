#pragma once
#include <string>

// What the in-match menu needs from the matchmaking layer and the interstitial ad, in one place.
namespace runtime_menu {

// The match's relay join code: the host's allocation's, or the upper-cased code a client joined with.
std::string CurrentJoinCode();
// Deletes the lobby this peer hosts, which also stops its heartbeat; nothing for a client or a
// private match. The request runs on after the call returns.
void DeleteHostedLobby();
// The ad-closed handshake: true when an interstitial was loaded and showable and has been asked to
// show; the caller then waits for InterstitialClosed().
bool ShowInterstitialIfReady();
bool InterstitialClosed();

}  // namespace runtime_menu
