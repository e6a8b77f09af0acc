/*
 * Stacks copies of a row template in a vertical list and checks where they land, which one a click
 * hits and what a rebuild leaves behind. AddRow instantiates the template under the container, and
 * the layout group places the rows by sibling order, padding and spacing. Rebuild destroys the old
 * rows before adding new ones, and the result is checked after a frame has run.
 */
#include <gtest/gtest.h>

#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ta {
namespace {

// The server list: a container whose rows are copies of a template, rebuilt on every refresh.
class ListLayout : public test::UiTest {
protected:
    Image& content = ui::CreatePanel(root(), "Content", Color::clear(), RectDef::At({0.5f, 1}, {0, -100}, {600, 400}));
    VerticalLayoutGroup& list = content.gameObject().AddComponent<VerticalLayoutGroup>();
    const Prefab& row = app->RegisterPrefab("ServerInstanceBtn", [](GameObject& go) {
        // Just the height matters: the zero width is replaced by the list, which stretches rows
        // between its paddings.
        go.AddComponent<RectTransform>(RectDef{.sizeDelta = {0, 60}});
        go.AddComponent<Image>();
        go.AddComponent<Button>();
        ui::CreateText(go.transform(), "Code", "", RectDef::Fill());
    });

    void SetUp() override {
        list.spacing = 10;
        list.paddingTop = 5;
        list.paddingLeft = 20;
        list.paddingRight = 20;
    }
    Button& AddRow(const std::string& code) {
        GameObject& go = app->Instantiate(row, &content.transform());
        // Looks the label up by the name given in the template, so the two must change together.
        go.transform().Find("Code")->gameObject().GetComponent<Text>()->text = code;
        return *go.GetComponent<Button>();
    }
    void Rebuild(const std::vector<std::string>& codes) {
        for (Transform* child : content.transform().children()) app->Destroy(child->gameObject());
        for (const auto& code : codes) AddRow(code);
    }
};

TEST_F(ListLayout, RowsStackFromTheTopInSiblingOrderAndHiddenOnesLeaveNoGap) {
    Button& a = AddRow("AAA111");
    Button& b = AddRow("BBB222");
    Button& c = AddRow("CCC333");
    // The container's top edge is at y 100 on screen, its left edge at x 340.
    EXPECT_EQ(RectOf(a), (ScreenRect{360, 105, 560, 60}));
    EXPECT_EQ(RectOf(b), (ScreenRect{360, 175, 560, 60}));
    EXPECT_EQ(RectOf(c), (ScreenRect{360, 245, 560, 60}));
    EXPECT_EQ(ui::ClickAt(*app, {640, 200}), &b);

    a.gameObject().SetActive(false);
    EXPECT_EQ(RectOf(b).y, 105);
    // B has moved up to end at 165, so the same point now falls on C, between 175 and 235.
    EXPECT_EQ(ui::ClickAt(*app, {640, 200}), &c);
    c.transform().SetAsFirstSibling();
    EXPECT_EQ(test::Texts(Frame()), (std::vector<std::string>{"CCC333", "BBB222"}));
}

TEST_F(ListLayout, ARebuildReplacesTheRowsFromTheNextFrameOn) {
    Rebuild({"AAA111", "BBB222", "CCC333"});
    // Lets the first three rows settle in a frame of their own, so the second rebuild replaces
    // rows that were really there.
    app->Step(test::kFrame);
    Rebuild({"DDD444"});
    EXPECT_EQ(test::Texts(Frame()), (std::vector<std::string>{"DDD444"}));
    EXPECT_EQ(content.transform().childCount(), 1);
    // The new row takes the first place, with no gap left by the three removed ones.
    EXPECT_EQ(RectOf(content.transform().GetChild(0)).y, 105);
}

}  // namespace
}  // namespace ta
