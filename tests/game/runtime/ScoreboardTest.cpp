// The scoreboard: a snapshot of every connected player's tank, most kills first, opened and closed
// by the in-match menu.
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDriver.h"
#include "game/Scripts/UI/Runtime/RatioText.h"
#include "game/Scripts/UI/Runtime/ScoreboardInstance.h"
#include "tests/game/runtime/RuntimeTestSupport.h"

namespace {

using runtime_test::kFrame;
using runtime_test::Match;
using runtime_test::Peer;
using ta::net::FixedString64Bytes;

// Sets names and scores on the tanks, opens the scoreboard through its real button and compares
// the texts and colours of the rows it builds. Open copies the cells into plain Row values, so a
// test can keep them after the board is closed or rebuilt. Names are written on the owning peer
// and scores on the host, so a test that reads another peer's board must step the match first to
// let the values arrive. The last two tests call the sorting and ratio functions directly, without
// a match.
struct Row {
    std::string name, kills, deaths, kd;
    ta::Color base, swatch;
};

// Opens the scoreboard with its button and answers the rows once they have started.
std::vector<Row> Open(Match& m, Peer& p) {
    EXPECT_TRUE(ta::ui::Click(*p, *p.menu()->scoreBoardBtn->GetComponent<ta::Button>()));
    // The rows are made by the click, but their components start only in the next frame.
    m.Step(kFrame);
    return p.Within([&] {
        std::vector<Row> rows;
        for (ta::Transform* t : p.scoreboard().scoreboardList->transform().children()) {
            auto* cells = t->gameObject().GetComponent<ScoreboardInstance>();
            rows.push_back({cells->playerNameText->text, cells->killsText->text, cells->deathsText->text,
                            cells->kdText->text, t->gameObject().GetComponent<ta::Image>()->color, cells->img->color});
        }
        return rows;
    });
}

// Calls the handler directly. A board has to be closed before Open can click again, because a
// successful opening hides the scoreboard button.
void Close(Peer& p) {
    p.Within([&] { p.menu()->ScoreboardCloseBtn(); });
}

// Names come from each tank's owner, counters and colours from the host.
void Name(Peer& owner, std::uint64_t id, const std::string& name) {
    owner.Within([&] { owner.TankOf(id)->Username.SetValue(FixedString64Bytes(name)); });
}
void Score(Peer& host, std::uint64_t id, int kills, int deaths, const std::string& color = "") {
    host.Within([&] {
        FX* fx = host.TankOf(id);
        fx->kills.SetValue(kills);
        fx->deaths.SetValue(deaths);
        fx->color.SetValue(FixedString64Bytes(color));
    });
}

const ta::Color kHighlight{26.0f / 255, 1, 18.0f / 255, 220.0f / 255};

// The tolerance is far below one 8-bit colour step (1/255, about 0.004), so a channel that is off
// by a single level fails.
void ExpectNear(const ta::Color& a, const ta::Color& b) {
    EXPECT_NEAR(a.r, b.r, 1e-4);
    EXPECT_NEAR(a.g, b.g, 1e-4);
    EXPECT_NEAR(a.b, b.b, 1e-4);
    EXPECT_NEAR(a.a, b.a, 1e-4);
}

TEST(Scoreboard, TheHostAloneHasOneHighlightedRowMarkedHost) {
    Match m(0);
    ASSERT_TRUE(m.Start());
    Name(m.host(), 0, "Ada");
    Score(m.host(), 0, 5, 0, "#3548a4");
    const auto rows = Open(m, m.host());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Ada [HOST]");
    EXPECT_EQ(rows[0].kills, "5");
    // With no deaths the ratio cell shows the kills themselves.
    EXPECT_EQ(rows[0].kd, "5");
    ExpectNear(rows[0].base, kHighlight);
    ExpectNear(rows[0].swatch, *ta::ColorUtility::ParseHtmlString("#3548a4"));
    EXPECT_FALSE(m.host().menu()->menuBtn->activeSelf());
    EXPECT_FALSE(m.host().menu()->scoreBoardBtn->activeSelf());
}

// The scores give X 3/1, Y 3/4 and Z 5/2: a tie on kills between X and Y, and a top scorer who is
// last in id order.
class ThreePlayers : public ::testing::Test {
protected:
    Match m{2};
    void SetUp() override {
        ASSERT_TRUE(m.Start());
        Name(m.host(), 0, "X");
        Name(m.client(1), 1, "Y");
        Name(m.client(2), 2, "Z");
        Score(m.host(), 0, 3, 1, "#ee3b32ff");
        Score(m.host(), 1, 3, 4, "#25eedf");
        Score(m.host(), 2, 5, 2);  // no colour yet
        // Carries the names and scores to every peer before a client opens its board.
        m.Step(0.2);
    }
};

TEST_F(ThreePlayers, OnAClientTheOrderFollowsTheExchangeSortAndOnlyItsOwnRowIsHighlighted) {
    const auto rows = Open(m, m.client(1));
    ASSERT_EQ(rows.size(), 3u);
    // X 3, Y 3, Z 5 in the clients' order end as Z, Y, X.
    EXPECT_EQ(rows[0].name, "Z");
    EXPECT_EQ(rows[1].name, "Y");
    EXPECT_EQ(rows[2].name, "X [HOST]");
    EXPECT_EQ(rows[0].kd, "2.5");
    EXPECT_EQ(rows[1].kd, "0.8");  // 3 / 4 rounds half away from zero
    EXPECT_EQ(rows[2].kd, "3");
    ExpectNear(rows[1].base, kHighlight);
    // Alpha alone is enough to tell an ordinary row from the highlighted one.
    for (int i : {0, 2}) EXPECT_NE(rows[static_cast<std::size_t>(i)].base.a, kHighlight.a) << i;
    ExpectNear(rows[0].swatch, ta::Color::red());  // a tank with no colour
    ExpectNear(rows[2].swatch, *ta::ColorUtility::ParseHtmlString("#ee3b32ff"));
}

TEST_F(ThreePlayers, TheRowsAreASnapshotUntilTheNextOpening) {
    auto rows = Open(m, m.client(2));
    ASSERT_EQ(rows[0].kills, "5");
    Score(m.host(), 2, 6, 2);
    m.Step(0.3);
    // Makes sure the new value has reached this client, so the "5" below comes from the snapshot
    // and not from a late update.
    ASSERT_EQ(m.client(2).TankOf(2)->kills.Value(), 6);
    auto& list = m.client(2).scoreboard().scoreboardList->transform();
    // Reads the existing row in place, since Open would need the hidden button and would rebuild
    // the list.
    EXPECT_EQ(list.GetChild(0).gameObject().GetComponent<ScoreboardInstance>()->killsText->text, "5");
    Close(m.client(2));
    rows = Open(m, m.client(2));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kills, "6");
    // Rows left over from the first opening would make this 6.
    EXPECT_EQ(m.client(2).scoreboard().scoreboardList->transform().childCount(), 3) << "old rows removed";
}

TEST_F(ThreePlayers, ClosingShowsTheButtonsAgainAndHidesThePanel) {
    Open(m, m.host());
    Close(m.host());
    RuntimeMenu& menu = *m.host().menu();
    EXPECT_TRUE(menu.menuBtn->activeSelf());
    EXPECT_TRUE(menu.scoreBoardBtn->activeSelf());
    EXPECT_FALSE(menu.scoreboard->activeSelf());
}

TEST_F(ThreePlayers, AClientWithoutATankFailsTheRebuildAndTheButtonsStay) {
    // A first opening leaves three rows behind, so the empty list later shows that they were
    // removed.
    Open(m, m.client(1));
    Close(m.client(1));
    // Only the tank goes; client 2 stays connected, so the rebuild still comes to its id and finds
    // no tank there.
    m.host().Within([&] { m.host().TankOf(2)->GetNetworkObject()->Despawn(true); });
    m.Step(0.2);
    ASSERT_EQ(m.client(1).TankOf(2), nullptr);
    const auto rows = Open(m, m.client(1));
    EXPECT_TRUE(rows.empty()) << "old rows removed, none made";
    EXPECT_TRUE(m.client(1).log->Contains(ta::LogLevel::Error, "client 2 has no tank"));
    RuntimeMenu& menu = *m.client(1).menu();
    // The panel is open even though the rebuild failed, and both buttons, which a successful
    // opening hides, are still there.
    EXPECT_TRUE(menu.scoreboard->activeSelf());
    EXPECT_TRUE(menu.menuBtn->activeSelf());
    EXPECT_TRUE(menu.scoreBoardBtn->activeSelf());
}

// The order of ties is part of the result. From X3 Y3 Z5, Z changes places with X, giving Z Y X,
// and the equal Y and X are then left alone; a stable sort would give Z X Y.
TEST(ScoreboardSort, EqualKillsKeepTheOrderTheExchangeSortGives) {
    using P = ScoreboardHandler::Player;
    const auto names = [](std::vector<P> ps) {
        ScoreboardHandler::SortByKills(ps);
        std::string out;
        for (const P& p : ps) out += p.Username;
        return out;
    };
    EXPECT_EQ(names({{.Username = "X", .Kills = 3}, {.Username = "Y", .Kills = 3}, {.Username = "Z", .Kills = 5}}), "ZYX");
    // Deaths do not break a tie: A stays ahead of B in spite of nine deaths against none.
    EXPECT_EQ(names({{.Username = "A", .Kills = 1, .Deaths = 9}, {.Username = "B", .Kills = 1, .Deaths = 0}}), "AB");
    // Two swaps: B passes A, giving B A C, then C passes A, giving B C A.
    EXPECT_EQ(names({{.Username = "A", .Kills = 0}, {.Username = "B", .Kills = 2}, {.Username = "C", .Kills = 1}}), "BCA");
    EXPECT_EQ(names({}), "");
}

TEST(ScoreboardRatio, CellsByKillsAndDeaths) {
    struct Case {
        int kills, deaths;
        const char* shown;
    };
    // Halves round up: 1/4 is 0.25 and shows "0.3". As floats 7/20 and 199/20 lie just below 0.35
    // and 9.95, so rounding the float's exact value would show 0.3 and 9.9. A whole ratio such as
    // 4/2 has no decimal, while 9.95 rounded up keeps it as "10.0".
    for (const Case c : {Case{0, 0, "0"}, {5, 0, "5"}, {2, 3, "0.7"}, {3, 2, "1.5"}, {4, 2, "2"}, {0, 3, "0"},
                         {1, 3, "0.3"}, {1, 4, "0.3"}, {7, 20, "0.4"}, {19, 2, "9.5"}, {39, 4, "9.8"}, {199, 20, "10.0"}}) {
        const float kd = ScoreboardHandler::Ratio(c.kills, c.deaths);
        EXPECT_EQ(ratio_text::KillDeathCell(c.kills, c.deaths, kd), c.shown) << c.kills << " / " << c.deaths;
    }
}

}  // namespace
