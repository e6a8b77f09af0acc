// The two tutorial pages: the controls, then the touch sticks and how a match goes.
#include "engine/core/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/Scripts/UI/MainMenu/MenuUI.h"
#include "game/Scripts/UI/MainMenu/TutorialMenu.h"
#include "game/scenes/MenuSceneParts.h"

namespace menu_scene {
namespace {

constexpr ta::Color kPageColor{0.08f, 0.10f, 0.09f, 0.98f};

// Holds bare pointers and copies nothing, so the strings must outlive the Page call; BuildTutorial
// passes literals.
struct Column {
    const char* heading;
    const char* lines;
};

// A page of columns, each a heading over its lines.
ta::GameObject& Page(ta::Transform& parent, const char* name, const char* title, std::initializer_list<Column> columns) {
    ta::GameObject& page = Group(parent, name);
    ta::ui::CreateText(page.transform(), "Title", title, ta::RectDef::At({0.5f, 1}, {0, -130}, {1000, 60}), 44,
                       ta::TextAlign::MiddleCenter, kAccent);
    // The columns share 1160 units centred on the page. With two, each gets 580 and the centres
    // fall at -580 + 290 = -290 and at +290; each box is drawn 550 wide, which leaves a gap of 30.
    // At least one column is expected.
    const float width = 1160.0f / static_cast<float>(columns.size());
    float x = -580 + width / 2;
    for (const Column& c : columns) {
        ta::Image& box = ta::ui::CreatePanel(page.transform(), "Column", kPanelColor,
                                             ta::RectDef::At({0.5f, 0.5f}, {x, -20}, {width - 30, 330}));
        box.raycastTarget = false;
        ta::ui::CreateText(box.transform(), "Heading", c.heading, ta::RectDef::At({0.5f, 1}, {0, -16}, {width - 60, 44}),
                           30, ta::TextAlign::MiddleCenter, kAccent);
        // The text stretches with its box and is inset by the negative size: a box of 550 by 330
        // leaves 510 by 240. Its top is 76 below the box's top, clear of the heading, so it ends
        // 14 above the bottom edge.
        ta::ui::CreateText(box.transform(), "Lines", c.lines,
                           {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .anchoredPosition = {0, -76},
                            .sizeDelta = {-40, -90}},
                           23, ta::TextAlign::UpperLeft, kSoftText);
        x += width;
    }
    return page;
}

// The page-turning button, beside the close button.
ta::Button& PageButton(ta::Transform& page, const char* name, const char* label, MenuUI& menu) {
    ta::Button& button = ta::ui::CreateButton(page, name, label, ta::RectDef::At({0.5f, 0}, {180, 40}, {240, 64}));
    // Only the sound is attached here. The button is returned so that the caller can add the
    // listener that turns the page.
    button.onClick.AddListener(&menu, &MenuUI::ClickSound);
    return button;
}

}  // namespace

void BuildTutorial(ta::Transform& canvas, MenuUI& menu) {
    ta::Image& panel = ta::ui::CreatePanel(canvas, "TutorialPanel", kPageColor);
    ta::Transform& t = panel.transform();
    // One component on the panel serves both pages. The page buttons bind to it before panel1 and
    // panel2 are set, which works because the pointers are needed only when a button is clicked.
    auto& pages = panel.gameObject().AddComponent<TutorialMenu>();

    ta::GameObject& first = Page(t, "Panel1", "HOW TO PLAY: CONTROLS",
                                 {{"Keyboard and mouse", "W A S D   drive the tank\nArrow keys   turn the turret\n"
                                                         "Space   fire\nMouse   press the menu buttons"},
                                  {"Gamepad", "Left stick   drive the tank\nRight stick   turn the turret\n"
                                              "B (east button)   fire"}});
    PageButton(first.transform(), "NextBtn", "NEXT", menu).onClick.AddListener(&pages, &TutorialMenu::Panel1Btn);

    ta::GameObject& second = Page(t, "Panel2", "HOW TO PLAY: TOUCH AND THE MATCH",
                                  {{"Touch sticks", "Left stick   drive the tank\nRight stick   turn the turret\n"
                                                    "Fire button   fire when it glows"},
                                   {"The match", "Four hits destroy a tank; shots bounce\noff walls. Pick up health, "
                                                 "shields\nand zoom. Respawn from the death\npanel; the scoreboard "
                                                 "counts kills."}});
    PageButton(second.transform(), "PreviousBtn", "PREVIOUS", menu).onClick.AddListener(&pages, &TutorialMenu::Panel2Btn);
    // The panel opens on the first page, so the second starts inactive.
    second.SetActive(false);
    pages.panel1 = &first;
    pages.panel2 = &second;

    // The close button is a child of the panel and not of a page, so it stays in place whichever
    // page is showing. Its offset of -180 mirrors the +180 of the page button.
    MenuButton(t, "CloseTutorialBtn", "CLOSE", ta::RectDef::At({0.5f, 0}, {-180, 40}, {240, 64}), menu,
               &MenuUI::BackToMenu);
    // The whole panel starts hidden, and the menu keeps the pointer through which it can be shown.
    panel.gameObject().SetActive(false);
    menu.tutorialPanel = &panel.gameObject();
}

}  // namespace menu_scene
