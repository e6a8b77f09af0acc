#include "game/Shell/LoadingPanel.h"

#include <array>
#include <string_view>

#include "engine/core/GameObject.h"

namespace {
constexpr std::array<std::string_view, 4> kTexts = {"LOADING", "LOADING .", "LOADING . .", "LOADING . . ."};
constexpr float kStepSeconds = 0.5f;
}  // namespace

void LoadingPanel::Start() {
    gameObject().SetActive(false);
}

// Hiding the object ends the routine, so every showing starts the cycle afresh.
void LoadingPanel::OnEnable() {
    StartCoroutine(LoadingText(), "LoadingText");
}

ta::Routine LoadingPanel::LoadingText() {
    for (size_t step = 0;; step = (step + 1) % kTexts.size()) {
        loadingText->text = kTexts[step];
        co_await ta::WaitForSeconds(kStepSeconds);
    }
}
