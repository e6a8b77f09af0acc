/*
 * Drives an input field with made-up clicks, keys and typed text, and checks its text, caret,
 * focus and notices. A click gives the field the focus, typing and keys then reach it through the
 * app, and losing the focus ends the edit. The fixture's listeners collect each change and each
 * finished edit in two lists, which the tests compare with the expected run of events. Positions
 * in the text are counted in bytes, but edits move by whole characters.
 */
#include <gtest/gtest.h>

#include "engine/render/SdlSubsystem.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ta {
namespace {

using test::FindText;

class InputFieldTest : public test::UiTest {
protected:
    InputField& field = ui::CreateInputField(root(), "Name", "Enter name", RectDef::At({0.5f, 0.5f}, {0, 100}, {400, 60}));
    std::vector<std::string> changes;
    std::vector<std::string> ends;

    void SetUp() override {
        // The listeners write to members of this fixture, so they must not run after it is gone.
        field.onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
        field.onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
    }
    // A field still being edited ends its edit as the App goes, while the lists above still exist.
    void TearDown() override { app.reset(); }
    const Text& shown() { return *field.textComponent; }
};

TEST_F(InputFieldTest, ClickThenTypeEditsAtTheCaretAndReturnEndsTheEdit) {
    ui::TypeText(*app, "ignored");
    EXPECT_EQ(field.text(), "") << "typing reaches only a focused field";

    // The checks below mean nothing without the focus, so a click that misses stops the test.
    ASSERT_TRUE(ui::Click(*app, field));
    ASSERT_TRUE(field.isFocused());
    EXPECT_EQ(uiSystem().focusedField(), &field);
    ui::TypeText(*app, "Tank#12");
    ui::PressKey(*app, SDLK_BACKSPACE);
    ui::PressKey(*app, SDLK_HOME);
    ui::PressKey(*app, SDLK_DELETE);
    ui::TypeText(*app, "t");
    ui::PressKey(*app, SDLK_END);
    ui::PressKey(*app, SDLK_LEFT);
    ui::TypeText(*app, "3");
    EXPECT_EQ(field.text(), "tank#31");
    EXPECT_EQ(shown().text, "tank#31");
    // One entry per edit: a typed string counts as a single change however long it is, and moving
    // the caret adds none.
    EXPECT_EQ(changes, (std::vector<std::string>{"Tank#12", "Tank#1", "ank#1", "tank#1", "tank#31"}));

    ui::PressKey(*app, SDLK_RETURN);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"tank#31"}));
    ui::TypeText(*app, "x");
    // Return gave up the focus, so the late "x" goes nowhere.
    EXPECT_EQ(field.text(), "tank#31");
}

TEST_F(InputFieldTest, EditingWorksOnWholeUtf8CharactersAndKeepsOneLine) {
    ASSERT_TRUE(ui::Click(*app, field));
    ui::TypeText(*app, "Zoë 坦克");
    // The caret is a byte offset: these seven characters take 11 bytes, with two for ë and three
    // for each Chinese one.
    EXPECT_EQ(field.caretPosition(), field.text().size());
    ui::PressKey(*app, SDLK_BACKSPACE);
    EXPECT_EQ(field.text(), "Zoë 坦");
    ui::PressKey(*app, SDLK_LEFT);
    ui::PressKey(*app, SDLK_LEFT);
    // Two steps left pass 坦 and the space, so the caret stands right after ë, and both of its
    // bytes go.
    ui::PressKey(*app, SDLK_BACKSPACE);
    EXPECT_EQ(field.text(), "Zo 坦");
    ui::PressKey(*app, SDLK_END);
    ui::TypeText(*app, "a\nb\tc\x01");
    // A line break or tab becomes a space, and other control characters are dropped.
    EXPECT_EQ(field.text(), "Zo 坦a b c");
    // A long paste arrives in several SDL events and is whole again.
    std::string longName(100, 'n');
    longName += "é";
    ui::TypeText(*app, longName);
    EXPECT_EQ(field.text(), "Zo 坦a b c" + longName);
}

TEST_F(InputFieldTest, CtrlVPastesAtTheCaretAndBytesThatAreNotUtf8Go) {
    SdlSubsystem video(SDL_INIT_VIDEO);  // the clipboard is SDL video's
    ASSERT_TRUE(video.ok()) << video.error();
    struct Case {
        const char* what;
        std::string clipboard;
        std::string pasted;
    };
    // Broken bytes are left out one at a time and the valid text next to them stays: in "\xC3("
    // the bracket survives though a second byte was due there. A hex escape runs on through
    // following hex digits, so a new case must not put 0-9 or a-f straight after one.
    const Case cases[] = {
        {"text", "Zoë\n坦克 😀", "Zoë 坦克 😀"},
        {"Latin-1", "caf\xE9s", "cafs"},
        {"stray continuation bytes", "\xA9\xA9x\x80", "x"},
        {"a cut character", "ab\xE5\x9D", "ab"},
        {"a lead byte before ASCII", "\xC3(", "("},
        {"an overlong slash", "\xC0\xAF/", "/"},
        {"a surrogate half", "\xED\xA0\x80s", "s"},
        {"past U+10FFFF", "\xF4\x90\x80\x80m", "m"},
        {"never in UTF-8", "\xFE\xFFok", "ok"},
    };
    ASSERT_TRUE(ui::Click(*app, field));
    for (const Case& c : cases) {
        field.SetText("[]");
        // Between the brackets, so the result shows that the paste lands at the caret and not at
        // the end.
        field.SetCaretPosition(1);
        ASSERT_EQ(SDL_SetClipboardText(c.clipboard.c_str()), 0) << SDL_GetError();
        ui::PressKey(*app, SDLK_v, KMOD_LCTRL);
        EXPECT_EQ(field.text(), "[" + c.pasted + "]") << c.what;
        // The caret moves on by the bytes that were kept, not by those on the clipboard.
        EXPECT_EQ(field.caretPosition(), 1 + c.pasted.size()) << c.what;
    }
    // So Backspace takes back exactly the character before the caret.
    ui::PressKey(*app, SDLK_BACKSPACE);
    // The last case left "[ok]" with the caret at 3, so the k goes and the bracket stays.
    EXPECT_EQ(field.text(), "[o]");
}

TEST_F(InputFieldTest, TypingALongRunOfBytesThatAreNotUtf8EndsAndTypesTheRest) {
    ASSERT_TRUE(ui::Click(*app, field));
    // More stray continuation bytes than one SDL text event holds: no character boundary to cut at.
    ui::TypeText(*app, std::string(40, '\x80') + "ok");
    // Getting here at all shows that the splitting ended. The 40 stray bytes are gone, and the
    // text behind them arrived.
    EXPECT_EQ(field.text(), "ok");
}

TEST_F(InputFieldTest, LockingHidingOrAPressElsewhereEndsTheEdit) {
    struct Case {
        const char* what;
        std::function<void()> end;
        std::function<void()> undo;
    };
    // Each case pairs a way to end the edit with what makes the field clickable again for the next
    // round.
    const Case cases[] = {
        {"locked", [&] { field.SetInteractable(false); }, [&] { field.SetInteractable(true); }},
        {"hidden", [&] { field.gameObject().SetActive(false); }, [&] { field.gameObject().SetActive(true); }},
        {"pressed elsewhere", [&] { ui::ClickAt(*app, {5, 5}); }, [] {}},
        {"escape", [&] { ui::PressKey(*app, SDLK_ESCAPE); }, [] {}},
    };
    for (const auto& c : cases) {
        ends.clear();
        ASSERT_TRUE(ui::Click(*app, field)) << c.what;
        ui::TypeText(*app, "a");
        c.end();
        EXPECT_FALSE(field.isFocused()) << c.what;
        EXPECT_EQ(uiSystem().focusedField(), nullptr) << c.what;
        // Exactly one notice: losing the focus in more than one way at once must not report the
        // end twice.
        EXPECT_EQ(ends.size(), 1u) << c.what;
        ui::TypeText(*app, "b");
        EXPECT_EQ(field.text().back(), 'a') << c.what;
        c.undo();
    }
    // One "a" per case. The click puts the caret at the end, and each "b" came after the focus was
    // lost.
    EXPECT_EQ(field.text(), "aaaa") << "the text stays as typed";
}

TEST_F(InputFieldTest, ALockedFieldKeepsItsTextAndTakesNoFocus) {
    field.SetText("Player");
    field.SetInteractable(false);
    EXPECT_FALSE(ui::Click(*app, field));
    // Asking for the focus from code is refused as well, not just the click.
    field.ActivateInputField();
    EXPECT_FALSE(field.isFocused());
    ui::TypeText(*app, "x");
    EXPECT_EQ(field.text(), "Player");
    EXPECT_NE(FindText(Frame(), "Player"), nullptr);

    field.SetInteractable(true);
    EXPECT_TRUE(ui::Click(*app, field));
    EXPECT_EQ(field.caretPosition(), 6u) << "editing starts at the end";
}

TEST_F(InputFieldTest, TheSecondFieldClickedTakesTheFocusFromTheFirst) {
    InputField& code = ui::CreateInputField(root(), "Code", "Join code", RectDef::At({0.5f, 0.5f}, {0, -100}, {400, 60}));
    ASSERT_TRUE(ui::Click(*app, field));
    ui::TypeText(*app, "Tank");
    ASSERT_TRUE(ui::Click(*app, code));
    ui::TypeText(*app, "ABC123");
    EXPECT_FALSE(field.isFocused());
    // The first field's edit ends when the second is clicked, with the text it had by then.
    EXPECT_EQ(ends, (std::vector<std::string>{"Tank"}));
    EXPECT_EQ(field.text(), "Tank");
    EXPECT_EQ(code.text(), "ABC123");
}

TEST_F(InputFieldTest, ThePlaceholderShowsWhileTheTextIsEmpty) {
    EXPECT_NE(FindText(Frame(), "Enter name"), nullptr);
    field.SetText("Tank");
    // Setting the text from code notifies the listeners just as typing does.
    EXPECT_EQ(changes, (std::vector<std::string>{"Tank"}));
    EXPECT_EQ(FindText(Frame(), "Enter name"), nullptr);
    EXPECT_NE(FindText(Frame(), "Tank"), nullptr);
    field.SetTextWithoutNotify("");
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_NE(FindText(Frame(), "Enter name"), nullptr);
    field.SetText("");
    // The text was already empty, so SetText has nothing to report.
    EXPECT_EQ(changes.size(), 1u) << "no change, no notice";
}

TEST_F(InputFieldTest, TheCaretIsDrawnAfterTheTextAndBlinks) {
    field.SetText("Tank");
    ASSERT_TRUE(ui::Click(*app, field));
    // Gives null while the caret is in the hidden part of its blink, so null is a normal answer
    // here. The width limit of 4 tells it from a wider rect that happens to come last.
    auto caretOf = [](const std::vector<DrawCommand>& frame) -> const DrawCommand* {
        // The caret is the field's last command, a thin rect after the text.
        if (frame.empty() || frame.back().kind != DrawCommand::Kind::Rect || frame.back().rect.w > 4) return nullptr;
        return &frame.back();
    };
    const auto& frame = Frame();
    const DrawCommand* text = FindText(frame, "Tank");
    const DrawCommand* caret = caretOf(frame);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(caret, nullptr);
    // Measured at the size the text was drawn with, so the caret is compared with the real end of
    // the word.
    float tankWidth = static_cast<float>(app->Get<Fonts>().Measure("Tank", text->fontSize).w);
    EXPECT_NEAR(caret->rect.x, text->rect.x + tankWidth, 1);
    EXPECT_GE(caret->rect.y, RectOf(field).y);
    EXPECT_LE(caret->rect.y + caret->rect.h, RectOf(field).y + RectOf(field).h);

    ui::PressKey(*app, SDLK_HOME);
    caret = caretOf(Frame());
    ASSERT_NE(caret, nullptr);
    EXPECT_NEAR(caret->rect.x, text->rect.x, 1);

    int shownFrames = 0;
    for (int i = 0; i < 60; ++i) shownFrames += caretOf(Frame()) ? 1 : 0;
    // Visible in more than 20 and fewer than 40 of the 60 frames: it does blink, and is shown
    // about half of the time.
    EXPECT_GT(shownFrames, 20);
    EXPECT_LT(shownFrames, 40);

    ui::PressKey(*app, SDLK_RETURN);
    // A blinking caret is missing from some frames anyway, so a single empty frame would prove
    // nothing.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(caretOf(Frame()), nullptr);
}

}  // namespace
}  // namespace ta
