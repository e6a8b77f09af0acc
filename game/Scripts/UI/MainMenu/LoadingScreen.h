#pragma once

// Shows or hides the global canvas's loading panel; nothing when there is no canvas.
void ShowLoadingScreen(bool show);
bool LoadingScreenShown();
