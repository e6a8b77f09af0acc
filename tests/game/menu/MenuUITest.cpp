// The main menu through its real buttons and fields (the UI driver), against the real daemon.

#include <regex>

#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/Scripts/UI/MainMenu/ServerInstanceBtn.h"
#include "tests/game/menu/MenuTestSupport.h"

namespace menu_test {
namespace {

using ta::LogLevel;

// Plays the main menu as a user would, with clicks and typed text, and checks which panels show,
// what the name field holds and what reached the daemon. The fixture supplies a daemon and a
// signed-in game whose login panel is up; most tests then go through LogIn and close the tutorial
// that the first login opens, since they press buttons of the menu afterwards. Answers of the
// daemon are awaited with Poll in real time, while delays and animations of the menu are passed
// with Advance in virtual time.
const std::regex kStored("[^#]*#[0-9]{4}");

class Menu : public ::testing::Test {
protected:
    // Declared before the game, which needs its address when constructed; members are destroyed in
    // reverse, so the daemon also outlives the game.
    Daemon daemon;
    Player game{daemon.address(), "game"};

    void SetUp() override {
        ASSERT_TRUE(game.Ready());
        ASSERT_TRUE(game.Poll([&] { return game.Shown("LoginPanel"); })) << "the poll found the matchmaking layer";
    }
    // Typing a name and pressing PLAY; answers once the service's name is in the field.
    void LogIn(Player& p, const std::string& typed) {
        // Counted before the click, so a line left by an earlier login or rename in the same log
        // cannot end the wait.
        const int before = p.Count(LogLevel::Info, "Player name set to: ");
        p.Type("Username", typed);
        ASSERT_TRUE(p.Click("LoginPanel/LoginBtn"));
        ASSERT_TRUE(p.Poll([&] { return p.Count(LogLevel::Info, "Player name set to: ") > before; }));
    }
    void CloseTutorial(Player& p) {
        if (p.Shown("TutorialPanel")) {
            ASSERT_TRUE(p.Click("TutorialPanel/CloseTutorialBtn"));
        }
    }
    // The path must lead to an object with an InputField; neither lookup is checked for null.
    std::string Field(Player& p, std::string_view path) { return MenuPath(*p.app, path)->gameObject().GetComponent<ta::InputField>()->text(); }
};

TEST_F(Menu, LoginCutsTheNameAtTheFirstHashAndShowsTheServicesForm) {
    struct Case {
        const char* typed;
        const char* sent;
    };
    // "Tank#1234" is cut at index 4 and sent as "Tank"; "#abc" is cut at index 0, which leaves
    // nothing, so "Player" is sent instead.
    for (const Case c : {Case{"Tank#1234", "Tank"}, Case{"#abc", "Player"}}) {
        // A new player for each case, because the login panel is gone once a name has been
        // accepted.
        Player p(daemon.address(), c.typed);
        ASSERT_TRUE(p.Ready());
        ASSERT_TRUE(p.Poll([&] { return p.Shown("LoginPanel"); }));
        p.Type("Username", c.typed);
        ASSERT_TRUE(p.Click("LoginPanel/LoginBtn"));
        // Cut at once (an empty cut becomes "Player"), unless the answer already came in this step.
        const std::string atOnce = Field(p, "Username");
        // rfind with position 0 tests for a prefix: "Tank" passes, and so does "Tank#0042" if the
        // answer is already in.
        EXPECT_TRUE(atOnce == c.sent || atOnce.rfind(std::string(c.sent) + "#", 0) == 0) << atOnce;
        ASSERT_TRUE(p.Poll([&] { return p.log->Contains(LogLevel::Info, "Player name set to: "); }));
        const std::string shown = Field(p, "Username");
        // regex_match has to cover the whole text, and the part before the hash may hold no other
        // hash, so "Tank#1234#0042" would fail: the typed digits must not survive.
        EXPECT_TRUE(std::regex_match(shown, kStored)) << shown;
        EXPECT_EQ(shown.substr(0, shown.find('#')), c.sent);
        EXPECT_EQ(p.auth().PlayerName(), shown);
        EXPECT_FALSE(p.Shown("LoginPanel"));
        EXPECT_TRUE(p.Shown("MenuBtns"));
        EXPECT_TRUE(p.Shown("ChangeUsrnmBtn"));
        EXPECT_FALSE(p.menu().username->interactable()) << "locked once logged in";
    }
}

TEST_F(Menu, OnlyTheFirstLoginOpensTheTutorialAndARenameDoesNot) {
    EXPECT_EQ(game.Within([] { return ta::PlayerPrefs::GetInt("firstLaunch", 0); }), 0);
    LogIn(game, "Scout");
    EXPECT_TRUE(game.Shown("TutorialPanel"));
    EXPECT_EQ(game.Within([] { return ta::PlayerPrefs::GetInt("firstLaunch", 0); }), 1);
    CloseTutorial(game);

    ASSERT_TRUE(game.Click("ChangeUsrnmBtn/ChangeNameBtn"));
    EXPECT_TRUE(game.Shown("ChangeUsrnmUI"));
    EXPECT_FALSE(game.Shown("MenuBtns"));
    EXPECT_TRUE(game.menu().username->interactable());
    // Emptied first, so that the field holds only the new name and not the old one with "Ranger"
    // added to it.
    game.menu().username->SetText("");
    game.Type("Username", "Ranger");
    ASSERT_TRUE(game.Click("ChangeUsrnmUI/SaveNameBtn"));
    // The new name is part of the searched text, because the login as "Scout" has already written
    // a line with the same beginning.
    ASSERT_TRUE(game.Poll([&] { return game.Count(LogLevel::Info, "Player name set to: Ranger#") == 1; }));
    EXPECT_FALSE(game.Shown("TutorialPanel")) << "only at the first login";
    EXPECT_FALSE(game.Shown("ChangeUsrnmUI"));
    EXPECT_TRUE(game.Shown("MenuBtns"));
}

TEST_F(Menu, BackFromTheChangeNamePanelKeepsTheTypedTextAndSendsNothing) {
    LogIn(game, "Scout");
    CloseTutorial(game);
    ASSERT_TRUE(game.Click("ChangeUsrnmBtn/ChangeNameBtn"));
    game.Type("Username", "Extra");
    const std::string typed = Field(game, "Username");
    ASSERT_TRUE(game.Click("ChangeUsrnmUI/CancelNameBtn"));
    // A condition that never holds makes Poll a plain wait of 0.2 real seconds, time for a request
    // sent by mistake to reach the daemon. Its result is false by design and is ignored.
    game.Poll([] { return false; }, 0.2);
    EXPECT_EQ(Field(game, "Username"), typed);
    // The one rename is that of the login as "Scout".
    EXPECT_EQ(daemon.Count(" renamed"), 1);
    EXPECT_FALSE(game.menu().username->interactable());
    EXPECT_FALSE(game.Shown("ChangeUsrnmUI"));
    EXPECT_TRUE(game.Shown("MenuBtns"));
}

TEST_F(Menu, AfterAMatchTheMenuOpensLoggedInWithTheServicesNameAndOneNetworkManager) {
    LogIn(game, "Scout");
    const std::string name = game.auth().PlayerName();
    game.Within([&] { game.app->LoadScene("Game"); });
    game.Advance(0.2);
    game.Within([&] { game.app->LoadScene("Menu"); });
    game.Advance(0.6);
    EXPECT_FALSE(game.Shown("LoginPanel"));
    EXPECT_TRUE(game.Shown("MenuBtns"));
    EXPECT_EQ(Field(game, "Username"), name);
    EXPECT_FALSE(game.menu().username->interactable());
    EXPECT_EQ(game.app->FindObjectsOfType<ta::net::NetworkManager>(true).size(), 1u);
    EXPECT_EQ(game.app->FindObjectsOfType<RelayManager>(true).size(), 1u);
    // The menu is a new object after the scene change, so the one RelayManager left must refer to
    // this menu and not to the one from before the match.
    EXPECT_EQ(game.rm()->menuUI.get(), &game.menu());
}

TEST_F(Menu, TheTankColourButtonHidesTheMenuAndItsSecondPressGoesBackToTheMenu) {
    LogIn(game, "Scout");
    CloseTutorial(game);
    ASSERT_TRUE(game.Click("MenuBtns/HostBtn"));
    ASSERT_TRUE(game.Click("BackToMenuBtn"));
    ASSERT_TRUE(game.Click("ChangeUsrnmBtn/TankColorBtn"));
    EXPECT_TRUE(game.menu().boolFlag);
    EXPECT_FALSE(game.Shown("MenuBtns"));
    EXPECT_TRUE(game.Shown("TankColorUI"));
    game.menu().startHostUI->SetActive(true);  // for the second press to close, as BackToMenu does
    ASSERT_TRUE(game.Click("ChangeUsrnmBtn/TankColorBtn"));
    EXPECT_FALSE(game.menu().boolFlag);
    EXPECT_TRUE(game.Shown("MenuBtns"));
    EXPECT_FALSE(game.Shown("TankColorUI"));
    EXPECT_FALSE(game.Shown("StartHostUI"));
    EXPECT_FALSE(game.Shown("BackToMenuBtn"));
}

// The change-name button stays beside the colours: the change-name panel it opens must be usable, and
// the menu it returns to must not lie over the colours.
TEST_F(Menu, ChangingTheNameFromTheTankColoursLeavesNoPanelInTheWay) {
    LogIn(game, "Scout");
    CloseTutorial(game);
    ASSERT_TRUE(game.Click("ChangeUsrnmBtn/TankColorBtn"));
    ASSERT_TRUE(game.Shown("TankColorUI"));
    ASSERT_TRUE(game.Click("ChangeUsrnmBtn/ChangeNameBtn"));
    EXPECT_FALSE(game.Shown("TankColorUI"));
    game.Advance(0.5);  // the name field moves down to be edited
    game.Type("Username", "X");
    ASSERT_TRUE(game.Click("ChangeUsrnmUI/CancelNameBtn")) << "the cancel button takes the click";
    EXPECT_TRUE(game.Shown("MenuBtns"));
    EXPECT_FALSE(game.Shown("TankColorUI"));
    // The colour state is the menu's own: two presses show the colours again, as the toggle goes.
    ASSERT_TRUE(game.Click("ChangeUsrnmBtn/TankColorBtn"));
    // The test does not fix which value the toggle has after the name change: if the first press
    // only reset it, the second one shows the colours.
    if (!game.Shown("TankColorUI")) {
        ASSERT_TRUE(game.Click("ChangeUsrnmBtn/TankColorBtn"));
    }
    EXPECT_TRUE(game.Shown("TankColorUI"));
    EXPECT_FALSE(game.Shown("MenuBtns"));
}

TEST_F(Menu, ANetworkManagerThatAppearsLaterIsLinkedAtTheNextPoll) {
    Player late(daemon.address(), "late");
    // Puts a Menu scene built by BuildMenuInterface alone in place of the registered one, so no
    // NetworkManager exists until the test adds it below.
    late.app->RegisterScene("Menu", BuildMenuInterface);
    late.app->LoadSceneNow("Menu");
    late.Advance(3);
    EXPECT_FALSE(late.Shown("LoginPanel")) << "as the scene made it until the poll finds the layer";
    // The repeated call has to be still scheduled while there is nothing to link, and it has to
    // stop once the link is made, as checked further down.
    EXPECT_TRUE(late.Within([&] { return late.menu().IsInvoking("InitRM"); }));
    late.Within([&] { late.app->Build([&] { EnsureNetworkManager(*late.app); }); });
    late.Advance(0.5);
    EXPECT_TRUE(late.Shown("LoginPanel"));
    EXPECT_FALSE(late.Within([&] { return late.menu().IsInvoking("InitRM"); }));
    ASSERT_TRUE(late.Ready());
    EXPECT_EQ(late.rm()->menuUI.get(), &late.menu());
}

TEST_F(Menu, QuitAsksAfterATenthOfASecondAndTheConfirmationQuits) {
    LogIn(game, "Scout");
    CloseTutorial(game);
    ASSERT_TRUE(game.Click("MenuBtns/QuitBtn"));
    // The frame length is given because Advance runs whole frames: with its default of 0.1 s a
    // single frame would already pass the delay. Here 0.05 s lies before the tenth of a second,
    // and 0.05 + 0.06 = 0.11 s after it.
    game.Advance(0.05, 0.05);
    EXPECT_FALSE(game.Shown("QuitConfirmUI"));
    game.Advance(0.06, 0.06);
    EXPECT_TRUE(game.Shown("QuitConfirmUI"));
    EXPECT_FALSE(game.Shown("MenuBtns"));
    EXPECT_FALSE(game.Shown("Username"));
    ASSERT_TRUE(game.Click("QuitConfirmUI/Box/CancelQuitBtn"));
    EXPECT_TRUE(game.Shown("MenuBtns"));
    EXPECT_TRUE(game.Shown("Username"));
    // Opening and cancelling the question must leave the request unset; only the confirm button
    // below sets it.
    EXPECT_FALSE(game.app->application.quitRequested);
    ASSERT_TRUE(game.Click("MenuBtns/QuitBtn"));
    game.Advance(0.2);
    ASSERT_TRUE(game.Click("QuitConfirmUI/Box/ConfirmQuitBtn"));
    EXPECT_TRUE(game.app->application.quitRequested);
}

}  // namespace
}  // namespace menu_test
