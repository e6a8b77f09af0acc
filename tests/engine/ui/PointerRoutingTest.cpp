/*
 * Drives the UI with simulated clicks, raw pointer calls and SDL events, and checks which button
 * takes each one. The fixture cases share one app whose canvas units equal pixels, so points are
 * worked out directly from the button rects. Buttons count their clicks through listeners that
 * write to locals of the test, and the system's answer is compared with those counts. Later cases
 * change the listeners or the buttons themselves while a click is being delivered. The last case
 * needs two apps side by side and so does without the fixture.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/engine/ui/UiTestSupport.h"

namespace ta {
namespace {

class PointerRouting : public test::UiTest {
protected:
    // On the 1280 x 720 canvas this rect spans x 490 to 790 and y 310 to 410, so the middle point
    // lies inside every button placed with it.
    const RectDef centre = RectDef::At({0.5f, 0.5f}, {0, 0}, {300, 100});
    const Vector2 middle{640, 360};

    // The name serves as both object name and label. The listener keeps a reference to the
    // counter, so the counter must outlive every click on the button.
    Button& CountingButton(const char* name, int& clicks, const RectDef& at) {
        Button& b = ui::CreateButton(root(), name, name, at);
        b.onClick.AddListener([&clicks] { ++clicks; });
        return b;
    }
};

TEST_F(PointerRouting, AClickReachesOnlyTheTopmostButtonAndNothingHiddenOrLocked) {
    int lower = 0;
    int upper = 0;
    // Both buttons get the same rect, so only creation order decides: the one created later lies
    // on top and takes the click.
    Button& below = CountingButton("Below", lower, centre);
    Button& above = CountingButton("Above", upper, centre);

    EXPECT_EQ(ui::ClickAt(*app, middle), &above);
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 0);

    above.gameObject().SetActive(false);
    EXPECT_EQ(ui::ClickAt(*app, middle), &below) << "a hidden button takes no clicks and covers nothing";
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 1);

    above.gameObject().SetActive(true);
    // Locking differs from hiding: the button stays in the hit test and swallows the click, so
    // neither counter moves.
    above.SetInteractable(false);
    EXPECT_EQ(ui::ClickAt(*app, middle), nullptr) << "a locked button still covers what is under it";
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 1);

    EXPECT_EQ(ui::ClickAt(*app, {10, 10}), nullptr);
    // Four clicks were sent, but only the two that reached a usable button count. The one on the
    // locked button and the one on empty screen do not.
    EXPECT_EQ(uiSystem().clickCount(), 2u);
}

TEST_F(PointerRouting, ALockedInputFieldOrAShownPanelBlocksWhatIsUnder) {
    int clicks = 0;
    Button& button = CountingButton("Play", clicks, centre);
    // Created after the button with the same rect, so the field covers it completely.
    InputField& field = ui::CreateInputField(root(), "Name", "Enter name", centre);

    // A locked field must not take the focus either, yet it still stops the click from falling
    // through.
    field.SetInteractable(false);
    EXPECT_EQ(ui::ClickAt(*app, middle), nullptr);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(clicks, 0);

    field.gameObject().SetActive(false);
    EXPECT_TRUE(ui::Click(*app, button));
    EXPECT_EQ(clicks, 1);

    // The loading panel of an overlay canvas covers the whole screen while shown.
    Canvas& overlay = ui::CreateCanvas(*app, "Overlay", 100);
    // No rect is passed, and the panel still covers the button on the other canvas. That canvas
    // was created with 100 as its last argument and is hit before the fixture's own.
    Image& loading = ui::CreatePanel(overlay.transform(), "Loading", Color{0, 0, 0, 0.7f});
    EXPECT_FALSE(ui::Click(*app, button));
    // Asks the hit test directly, which shows that the panel is what stopped the click, not that
    // the button was missed.
    EXPECT_EQ(uiSystem().RaycastAt(middle).object, &loading.gameObject());
    loading.gameObject().SetActive(false);
    EXPECT_TRUE(ui::Click(*app, button));
    EXPECT_EQ(clicks, 2);

    // A panel that is no raycast target (a pure decoration) lets the pointer through.
    loading.gameObject().SetActive(true);
    // The panel is active again here, so only this flag can explain why the next click gets
    // through.
    loading.raycastTarget = false;
    EXPECT_TRUE(ui::Click(*app, button));
}

TEST_F(PointerRouting, ClickingALabelOrImageInsideAButtonClicksTheButton) {
    int clicks = 0;
    Button& button = CountingButton("Refresh", clicks, centre);
    // Anchored to the button's left edge, the icon covers x 500 to 540 and y 340 to 380 on screen,
    // well inside the button. Neither icon nor label has a click handler, so the hit must be
    // passed up to the parent button.
    Image& icon = ui::CreateImage(button.transform(), "Icon", "ui/icon_refresh.png", RectDef::At({0, 0.5f}, {10, 0}, {40, 40}));
    // Relies on the button builder having made a child named "Label" with a Text; without it this
    // line would dereference null.
    Text& label = *button.transform().Find("Label")->gameObject().GetComponent<Text>();

    EXPECT_TRUE(ui::Click(*app, icon));
    EXPECT_TRUE(ui::Click(*app, label));
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerRouting, AClickNeedsPressAndReleaseOnTheSameButton) {
    int left = 0;
    int right = 0;
    // The offsets put Left at x 340 to 540 and Right at x 740 to 940, so 440 and 840 are their
    // centres and the space between them belongs to neither.
    CountingButton("Left", left, RectDef::At({0.5f, 0.5f}, {-200, 0}, {200, 100}));
    CountingButton("Right", right, RectDef::At({0.5f, 0.5f}, {200, 0}, {200, 100}));
    auto& ui = uiSystem();

    // The press lands on Left and the release on Right. Neither may count, because a click belongs
    // to the button that was pressed.
    ui.PointerDown(-1, {440, 360});
    ui.PointerMove(-1, {840, 360});
    ui.PointerUp(-1, {840, 360});
    EXPECT_EQ(left + right, 0);

    ui.PointerDown(-1, {440, 360});
    ui.PointerMove(-1, {840, 360});
    ui.PointerMove(-1, {450, 350});
    ui.PointerUp(-1, {450, 350});
    EXPECT_EQ(left, 1) << "dragged away and back before the release";

    // Two fingers at once, each its own press.
    ui.PointerDown(1, {440, 360});
    // The second finger goes down and up while the first is still held. If the pressed button were
    // stored once rather than per pointer id, this press would overwrite the first and Left would
    // miss its click.
    ui.PointerDown(2, {840, 360});
    ui.PointerUp(2, {840, 360});
    ui.PointerUp(1, {440, 360});
    // One click from the drag that came back plus one from the first finger.
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 1);
}

TEST_F(PointerRouting, SdlMouseAndTouchEventsAreRoutedAndMirroredOnesIgnored) {
    int clicks = 0;
    CountingButton("Host", clicks, centre);
    auto mouse = [&](Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        // SDL_Event is a union, so it is zeroed first and then only the member that matches the
        // event type is filled.
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        Dispatch(e);
    };
    auto finger = [&](Uint32 type, float x, float y, SDL_TouchID touch = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        // The finger id is fixed so that a down and the following up belong to the same touch.
        e.tfinger.fingerId = 7;
        // SDL gives finger positions as fractions of the window: 0.5 of 1280 x 720 is 640, 360,
        // the centre of the button.
        e.tfinger.x = x;
        e.tfinger.y = y;
        Dispatch(e);
    };

    mouse(SDL_MOUSEBUTTONDOWN, 640, 360);
    mouse(SDL_MOUSEBUTTONUP, 640, 360);
    EXPECT_EQ(clicks, 1);

    mouse(SDL_MOUSEBUTTONDOWN, 640, 360, 0, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONUP, 640, 360, 0, SDL_BUTTON_RIGHT);
    EXPECT_EQ(clicks, 1) << "only the left button clicks";

    // The copied mouse events are sent between finger down and up. The count may go only from 1 to
    // 2; counting the copy as well would give 3.
    finger(SDL_FINGERDOWN, 0.5f, 0.5f);
    // SDL's mouse copy of the same touch must not click a second time.
    mouse(SDL_MOUSEBUTTONDOWN, 640, 360, SDL_TOUCH_MOUSEID);
    mouse(SDL_MOUSEBUTTONUP, 640, 360, SDL_TOUCH_MOUSEID);
    finger(SDL_FINGERUP, 0.5f, 0.5f);
    EXPECT_EQ(clicks, 2);

    finger(SDL_FINGERDOWN, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    finger(SDL_FINGERUP, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    EXPECT_EQ(clicks, 2) << "the touch copy of a mouse click is ignored";

    // This touch lands at 64, 36, outside the button, so the position is really used and not just
    // the event type.
    finger(SDL_FINGERDOWN, 0.05f, 0.05f);
    finger(SDL_FINGERUP, 0.05f, 0.05f);
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerRouting, ListenersAddedAtRunTimeRunInOrderAndCanBeRemoved) {
    Button& button = ui::CreateButton(root(), "Login", "Login", centre);
    std::vector<std::string> calls;
    // Shows the object-plus-method form of AddListener. The struct only points at the vector, so
    // both must live as long as the listener may run.
    struct Menu {
        std::vector<std::string>* calls;
        void Login() { calls->push_back("Login"); }
    } menu{&calls};
    button.onClick.AddListener(&menu, &Menu::Login);
    // The returned id is the handle for removing just this listener later.
    int sound = button.onClick.AddListener([&] {
        calls.push_back("ClickSound");
        // Adding during the click takes effect from the next click.
        button.onClick.AddListener([&] { calls.push_back("late"); });
    });

    ASSERT_TRUE(ui::Click(*app, button));
    EXPECT_EQ(calls, (std::vector<std::string>{"Login", "ClickSound"}));
    // Removed before the second click, otherwise it would run again and add another "late"
    // listener. The one it added during the first click stays.
    button.onClick.RemoveListener(sound);
    calls.clear();
    ASSERT_TRUE(ui::Click(*app, button));
    EXPECT_EQ(calls, (std::vector<std::string>{"Login", "late"}));
    button.onClick.RemoveAllListeners();
    calls.clear();
    EXPECT_TRUE(ui::Click(*app, button)) << "a button without listeners still takes its click";
    EXPECT_TRUE(calls.empty());
}

TEST_F(PointerRouting, AThrowingListenerIsReportedAndTheUiGoesOn) {
    auto log = test::Capture(*app);
    int clicks = 0;
    Button& faulty = ui::CreateButton(root(), "Faulty", "x", RectDef::At({0.5f, 0.5f}, {-200, 0}, {100, 100}));
    faulty.onClick.AddListener([] { throw std::runtime_error("handler failed"); });
    Button& fine = CountingButton("Fine", clicks, RectDef::At({0.5f, 0.5f}, {200, 0}, {100, 100}));

    // The click still counts as taken although its listener throws: the exception is caught on the
    // way and its text goes to the error log.
    EXPECT_TRUE(ui::Click(*app, faulty));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "handler failed"));
    EXPECT_TRUE(ui::Click(*app, fine));
    EXPECT_EQ(clicks, 1);
    // A whole frame must also run through after the failure; an exception escaping here would fail
    // the test.
    app->Step(test::kFrame);
}

TEST_F(PointerRouting, AHandlerMayHideOrDestroyItsOwnButtonAndShowAnother) {
    Button& login = ui::CreateButton(root(), "Login", "Login", centre);
    // Both buttons share one rect and the menu starts hidden, so the same point hits login first
    // and the menu after the swap.
    Button& menu = ui::CreateButton(root(), "Menu", "Menu", centre);
    menu.gameObject().SetActive(false);
    login.onClick.AddListener([&] {
        login.gameObject().SetActive(false);
        menu.gameObject().SetActive(true);
    });
    int menuClicks = 0;
    menu.onClick.AddListener([&] {
        ++menuClicks;
        // The button is destroyed from inside its own listener, so the click code must cope with
        // its target going away during the call.
        Destroy(menu.gameObject());
    });

    EXPECT_EQ(ui::ClickAt(*app, middle), &login);
    EXPECT_EQ(ui::ClickAt(*app, middle), &menu);
    // The frame is stepped before looking again. From here on the menu reference must not be used.
    app->Step(test::kFrame);
    EXPECT_EQ(ui::ClickAt(*app, middle), nullptr);
    EXPECT_EQ(menuClicks, 1);
    EXPECT_EQ(uiSystem().lastClicked(), nullptr) << "the destroyed button is gone, not dangling";
}

TEST(PointerRoutingApps, EachAppRoutesItsOwnPointer) {
    auto host = test::MakeApp("host");
    auto client = test::MakeApp("client");
    int hostClicks = 0;
    int clientClicks = 0;
    // The button fills its canvas, so 5, 5 hits it in either app. Unequal numbers of clicks, two
    // and one, would expose a pointer state shared between the apps.
    ui::CreateButton(ui::CreateCanvas(*host, "Canvas").transform(), "B", "B", RectDef::Fill())
        .onClick.AddListener([&] { ++hostClicks; });
    ui::CreateButton(ui::CreateCanvas(*client, "Canvas").transform(), "B", "B", RectDef::Fill())
        .onClick.AddListener([&] { ++clientClicks; });
    ui::ClickAt(*host, {5, 5});
    ui::ClickAt(*host, {5, 5});
    ui::ClickAt(*client, {5, 5});
    EXPECT_EQ(hostClicks, 2);
    EXPECT_EQ(clientClicks, 1);
}

}  // namespace
}  // namespace ta
