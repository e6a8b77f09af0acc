#pragma once

namespace ta {
class App;
}

// Where the ad components live.
//
// Kept for the whole run, made once by the boot scene: the first network's interstitial with the
// dispatcher that shows and hides the black panel for it. The menu's flows, the match's respawn
// button and the start-up interstitial all reach the one component, and a dispatcher is active in
// every scene in which an interstitial can open or close.
void AddPersistentAds(ta::App& app);

// In "Menu", rebuilt with it: the first network's start-up (and "firstLaunch"), its banner and its
// rewarded ad; the second network's manager with its banner's close button and an executor that shows
// that banner at once when the menu is entered again.
void AddMenuAds(ta::App& app);
