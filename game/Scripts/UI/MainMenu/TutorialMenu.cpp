/*
 * Each handler shows the page it leads to and hides the other one.
 */
#include "game/Scripts/UI/MainMenu/TutorialMenu.h"
#include "game/Scripts/UI/MainMenu/Shown.h"

using menu_panels::Show;

void TutorialMenu::Panel1Btn() {
    Show(panel2, true);
    Show(panel1, false);
}

void TutorialMenu::Panel2Btn() {
    Show(panel2, false);
    Show(panel1, true);
}
