#pragma once

namespace ta {
class App;
class Button;
class Transform;
}  // namespace ta
class RuntimeMenu;

// The in-match screens of "Game", over the match: the join code, the ping indicator, the menu and
// scoreboard buttons, the scoreboard, the death panel, the quit confirmation and the no-internet
// panel, with the in-match menu that runs them.
void BuildGameSceneHud(ta::App& app);

namespace game_hud {

// A dark card in the middle of a full-screen shade that keeps the pointer from what lies under it;
// answers the card.
ta::Transform& ShadedCard(ta::Transform& parent, const char* name, float width, float height);
// A button that also plays the click sound.
void Bind(ta::Button& button, RuntimeMenu& menu, void (RuntimeMenu::*handler)());
// The scoreboard panel, active at load so that its own start step hides it; answers its object.
ta::Transform& BuildScoreboard(ta::Transform& canvas, RuntimeMenu& menu);

}  // namespace game_hud
