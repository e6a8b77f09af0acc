/*
 * Copies the handler's values into the row's text cells and swatch. This happens once, in Start,
 * so later changes to the fields do not reach the screen.
 */
#include "game/Scripts/UI/Runtime/ScoreboardInstance.h"

#include "engine/core/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/UI/Runtime/RatioText.h"

void ScoreboardInstance::Start() {
    playerNameText->text = Username;
    killsText->text = std::to_string(Kills);
    deathsText->text = std::to_string(Deaths);
    // A tank the host has not coloured yet shows red.
    img->color = ta::ColorUtility::ParseHtmlString(color.View()).value_or(ta::Color::red());
    kdText->text = ratio_text::KillDeathCell(Kills, Deaths, kd);
}
