#pragma once

namespace ta {
class App;
class Transform;
}  // namespace ta

// The game's scenes and templates. "Boot" is the first scene: load it with LoadSceneNow before the
// first frame; it hands over to "Menu". Set app.Get<GameSettings>() before that.
void RegisterScenes(ta::App& app);

void BuildBootScene(ta::App& app);
void BuildMenuScene(ta::App& app);
void BuildGameScene(ta::App& app);

// The frame-rate overlay in the upper left corner of a canvas.
void AddFrameRateOverlay(ta::App& app, ta::Transform& canvas);
