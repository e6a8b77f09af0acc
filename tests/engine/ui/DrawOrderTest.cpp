/*
 * Builds small canvases and compares the draw commands of a frame with the expected order, place
 * and colour. Later commands lie on top, and clicks must agree with that: the element drawn last
 * at a point is the one hit. Frame gives the commands of a new frame, while RectOf asks for an
 * element's place on the screen. Expected numbers assume the fixture's 1280 x 720 screen unless a
 * test changes it.
 */
#include <gtest/gtest.h>

#include "engine/ui/Animator.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ta {
namespace {

using test::FindText;
using test::Texts;

class DrawOrder : public test::UiTest {};

TEST_F(DrawOrder, LaysOutInScreenPixelsWithYUpAnchorsAndScalesWithTheScreen) {
    Button& play = ui::CreateButton(root(), "Play", "Play", RectDef::At({0.5f, 0.5f}, {0, 0}, {200, 80}));
    Text& corner = ui::CreateText(root(), "Corner", "60", RectDef::At({0, 1}, {20, -30}, {100, 50}), 24);

    // The centre is at 640, 360, and half of 200 x 80 is taken off to reach the top left corner:
    // 540, 320.
    EXPECT_EQ(RectOf(play), (ScreenRect{540, 320, 200, 80}));
    // The anchor point also serves as the pivot: the text's own top left corner sits 20 right of
    // and 30 below the screen's corner.
    EXPECT_EQ(RectOf(corner), (ScreenRect{20, 30, 100, 50}));
    EXPECT_EQ(FindText(Frame(), "60")->fontSize, 24);

    // Twice the size both ways, so each position, size and font size below must double.
    uiSystem().SetFallbackScreenSize(2560, 1440);
    EXPECT_EQ(RectOf(play), (ScreenRect{1080, 640, 400, 160}));
    EXPECT_EQ(RectOf(corner), (ScreenRect{40, 60, 200, 100}));
    const DrawCommand* big = FindText(Frame(), "60");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->fontSize, 48);
    EXPECT_EQ(big->rect, (ScreenRect{40, 60, 200, 100}));
}

TEST_F(DrawOrder, FollowsTheHierarchyAndSetAsLastSiblingBringsAnObjectToTheFront) {
    const RectDef same = RectDef::At({0.5f, 0.5f}, {0, 0}, {300, 100});
    Button& first = ui::CreateButton(root(), "First", "first", same);
    Button& second = ui::CreateButton(root(), "Second", "second", same);
    ui::CreateText(first.transform(), "Child", "first's child", RectDef::Fill());

    EXPECT_EQ(Texts(Frame()), (std::vector<std::string>{"first", "first's child", "second"}));
    // Both buttons cover this point completely, so the answer depends on the drawing order alone.
    EXPECT_EQ(ui::ClickAt(*app, {640, 360}), &second);

    first.transform().SetAsLastSibling();
    EXPECT_EQ(Texts(Frame()), (std::vector<std::string>{"second", "first", "first's child"}));
    EXPECT_EQ(ui::ClickAt(*app, {640, 360}), &first);
}

TEST_F(DrawOrder, TheLastSiblingOfStackedImagesIsTheOneOnTop) {
    // The ping indicator: four symbols in one place, the chosen one raised.
    GameObject& stack = ui::CreatePanel(root(), "Signal", Color::clear(), RectDef::At({1, 1}, {-10, -10}, {48, 48}))
                            .gameObject();
    std::vector<Image*> symbols;
    for (int i = 0; i < 4; ++i)
        symbols.push_back(
            &ui::CreateImage(stack.transform(), "s" + std::to_string(i), "ui/signal_" + std::to_string(i) + ".png",
                             RectDef::Fill()));
    // Symbol 2 comes up twice, so one that has been covered by others in between is raised again.
    for (int pick : {2, 0, 3, 2}) {
        symbols[pick]->transform().SetAsLastSibling();
        const auto& frame = Frame();
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(frame.back().image, "ui/signal_" + std::to_string(pick) + ".png");
        EXPECT_EQ(frame.back().rect, RectOf(stack.transform()));
        // Four symbols and the panel itself, which still yields a command though its colour is
        // clear.
        EXPECT_EQ(frame.size(), 5u) << "nothing is hidden, only reordered";
    }
}

TEST_F(DrawOrder, HiddenObjectsAndDisabledGraphicsDrawNothing) {
    Image& panel = ui::CreatePanel(root(), "Panel", Color::black());
    ui::CreateText(panel.transform(), "Title", "inside", RectDef::Fill());
    Text& outside = ui::CreateText(root(), "Other", "outside", RectDef::Fill());

    // The panel, its title and the other text give one command each.
    EXPECT_EQ(Frame().size(), 3u);
    panel.gameObject().SetActive(false);
    EXPECT_EQ(Texts(Frame()), (std::vector<std::string>{"outside"}));
    outside.SetEnabled(false);
    EXPECT_TRUE(Frame().empty());
    panel.gameObject().SetActive(true);
    // The title returns with its parent, while the text disabled on its own stays away.
    EXPECT_EQ(Texts(Frame()), (std::vector<std::string>{"inside"}));
    canvas.gameObject().SetActive(false);
    EXPECT_TRUE(Frame().empty());
    // An element under an inactive canvas has no place on the screen, and the result is empty
    // instead of a zero rect.
    EXPECT_FALSE(uiSystem().ScreenRectOf(panel.gameObject()).has_value());
}

TEST_F(DrawOrder, CanvasesDrawBySortingOrderWhateverTheirCreationOrder) {
    Canvas& overlay = ui::CreateCanvas(*app, "Overlay", 10);
    ui::CreateText(overlay.transform(), "Loading", "LOADING", RectDef::Fill());
    Canvas& later = ui::CreateCanvas(*app, "Menu canvas", 0);
    ui::CreateText(later.transform(), "Menu", "menu", RectDef::Fill());
    ui::CreateText(root(), "Base", "base", RectDef::Fill());

    // "base" was created last but belongs to the fixture's canvas, so the order of canvases
    // decides before that of their contents.
    EXPECT_EQ(Texts(Frame()), (std::vector<std::string>{"base", "menu", "LOADING"}));
    // Changing the number on a live canvas is enough: the next frame puts it at the back.
    overlay.sortingOrder = -1;
    EXPECT_EQ(Texts(Frame()), (std::vector<std::string>{"LOADING", "base", "menu"}));
}

TEST_F(DrawOrder, ScaleWorksAboutThePivotAndGroupAlphaOnEverythingUnder) {
    Image& panel = ui::CreatePanel(root(), "Panel", Color{1, 1, 1, 0.8f}, RectDef::At({0.5f, 0.5f}, {0, 0}, {200, 100}));
    Text& label = ui::CreateText(panel.transform(), "Label", "x", RectDef::Fill(), 20, TextAlign::MiddleCenter,
                                 Color{1, 0, 0, 1});
    panel.transform().SetLocalScale({2, 0.5f, 1});
    // The 200 x 100 panel becomes 400 x 50 around its centre at 640, 360, so its corner is at 640
    // - 200 and 360 - 25.
    EXPECT_EQ(RectOf(panel), (ScreenRect{440, 335, 400, 50}));
    // The label has no scale of its own. It fills its parent and takes the same rect.
    EXPECT_EQ(RectOf(label), (ScreenRect{440, 335, 400, 50}));

    panel.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    const auto& frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    // The panel's 0.8 times the group's 0.5. The label below starts from 1 and so ends at 0.5.
    EXPECT_FLOAT_EQ(frame[0].color.a, 0.4f);
    EXPECT_FLOAT_EQ(frame[1].color.a, 0.5f);
    EXPECT_EQ(frame[1].fontSize, 10) << "text follows the vertical scale";
    EXPECT_FLOAT_EQ(panel.color.a, 0.8f) << "the group leaves the element's own colour alone";
}

TEST_F(DrawOrder, ASelectableTintsItsGraphicByStateWithoutChangingItsColour) {
    Button& button = ui::CreateButton(root(), "Fire", "", RectDef::At({0.5f, 0.5f}, {0, 0}, {100, 100}));
    Image& image = *button.gameObject().GetComponent<Image>();
    image.color = Color{1, 1, 1, 0.3f};  // the fire button's reload alpha
    button.colors.highlightedColor = Color{0.9f, 0.9f, 0.9f, 1};
    button.colors.pressedColor = Color{0.5f, 0.5f, 0.5f, 1};
    // Draws a new frame on each call, so every check sees the state left by the latest pointer
    // event. The button's picture is the first command.
    auto drawn = [&] { return Frame().at(0).color; };

    EXPECT_EQ(drawn(), (Color{1, 1, 1, 0.3f}));
    uiSystem().PointerMove(-1, {640, 360});
    // The tint multiplies the image's own white, so the red channel equals that of the state's
    // colour.
    EXPECT_FLOAT_EQ(drawn().r, 0.9f);
    uiSystem().PointerDown(-1, {640, 360});
    EXPECT_FLOAT_EQ(drawn().r, 0.5f);
    uiSystem().PointerMove(-1, {10, 10});
    EXPECT_FLOAT_EQ(drawn().r, 1.0f) << "dragged off: neither pressed nor hovered";
    // Ends the press before the button is locked, so the disabled colour is checked with no press
    // still held.
    uiSystem().PointerUp(-1, {10, 10});
    button.SetInteractable(false);
    Color disabled = drawn();
    EXPECT_FLOAT_EQ(disabled.r, button.colors.disabledColor.r);
    // Alpha is multiplied as well, so a disabled button keeps its reload fade on top of the
    // disabled tint.
    EXPECT_FLOAT_EQ(disabled.a, 0.3f * button.colors.disabledColor.a);
    EXPECT_EQ(image.color, (Color{1, 1, 1, 0.3f}));
}

TEST_F(DrawOrder, EachFrameDrawsItsOwnUiOnly) {
    ui::CreateButton(root(), "Play", "Play", RectDef{});
    size_t first = Frame().size();
    ASSERT_GT(first, 0u);
    // Commands left over from earlier frames would make the count grow.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame().size(), first);
}

}  // namespace
}  // namespace ta
