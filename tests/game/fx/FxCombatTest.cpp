// The tank's combat state on host and clients: set-up at spawn, colour, health reaction, the kill and
// death reports and the death panel's ratio.
#include <gtest/gtest.h>

#include "tests/game/fx/FxWorld.h"

namespace {

using namespace ta;
using namespace fx_test;

// Plays tanks on a host and its clients and checks that their combat state agrees. Tank n belongs
// to client n and each peer has its own copy, so a test names both the peer and the tank. Health
// is written by the tank's owner, colours and scores by the host, and w.Step() then carries them
// to the others; a remote copy read without that step still has the old value. Kills and deaths
// travel as server calls from the owner to the host, which checks and counts them.
constexpr const char* kParseWarning = "Failed to parse color: ";

Color TurretColor(Peer& p, std::uint64_t id) {
    return p.Pm(id).turret->GetComponent<SpriteRenderer>()->color;
}
// The turret's collider sits on the pivot's first child, so this relies on the order of children
// in the template.
bool TurretBodyCollides(Peer& p, std::uint64_t id) {
    return p.Pm(id).turretPivot->GetChild(0).gameObject().GetComponent<BoxCollider2D>()->enabled();
}

TEST(FxSpawn, EveryPeerWarnsOfTheEmptyColourTheOwnerTwiceThenShowsTheAssignedOne) {
    World w({.clients = 1});
    // The host runs alone first, so that its own two warnings can be told from the one that the
    // client's tank adds.
    ASSERT_TRUE(w.StartHost());
    w.Step(kFrame);
    EXPECT_EQ(w.host().log->Count(LogLevel::Warning, kParseWarning), 2) << "its own tank";
    ASSERT_TRUE(w.StartAll());
    EXPECT_EQ(w.host().log->Count(LogLevel::Warning, kParseWarning), 3) << "and the client's copy";
    EXPECT_EQ(w.client(1).log->Count(LogLevel::Warning, kParseWarning), 3) << "the host's copy, then its own twice";
    for (Peer* p : {&w.host(), &w.client(1)}) {
        for (const auto& e : p->log->Entries()) {
            if (e.text.find(kParseWarning) != std::string::npos) {
                // The text ends with the prefix, which shows that the colour was still empty when
                // it was read, not malformed.
                EXPECT_EQ(e.text, kParseWarning);
            }
        }
    }

    EXPECT_EQ(TurretColor(w.host(), 0), Color::white()) << "the owner's turret";
    EXPECT_EQ(TurretColor(w.client(1), 0), kTemplateTurret) << "other copies keep the template's";
    EXPECT_EQ(TurretColor(w.client(1), 1), Color::white());
    EXPECT_EQ(TurretColor(w.host(), 1), kTemplateTurret);

    // What the match manager does when a tank asks for its colour.
    w.host().Within([&] {
        w.host().Tank(0)->color.SetValue(net::FixedString64Bytes("#26ef76"));
        w.host().Tank(1)->color.SetValue(net::FixedString64Bytes("#e0e0e0ff"));
    });
    w.Step(0.1);
    const Color green = *ColorUtility::ParseHtmlString("#26ef76");
    const Color grey = *ColorUtility::ParseHtmlString("#e0e0e0ff");
    for (Peer* p : {&w.host(), &w.client(1)}) {
        EXPECT_EQ(TurretColor(*p, 0), green);
        EXPECT_EQ(TurretColor(*p, 1), grey);
    }

    // The parser refuses this colour name, and the tank keeps its grey instead of going back to
    // white or the template's colour.
    w.host().Within([&] { w.host().Tank(1)->color.SetValue(net::FixedString64Bytes("teal")); });
    w.Step(0.1);
    EXPECT_TRUE(w.client(1).log->Contains(LogLevel::Warning, "Failed to parse color: teal"));
    EXPECT_EQ(TurretColor(w.client(1), 1), grey) << "a colour that does not parse changes nothing";
}

TEST(FxSpawn, TheOwnerBringsItsTankToLifeProtectedForFiveSecondsWithItsTurretBodyOff) {
    World w({.clients = 1});
    ASSERT_TRUE(w.StartAll());
    for (Peer* p : {&w.host(), &w.client(1)}) {
        PlayerMovements& pm = p->Pm(1);
        EXPECT_TRUE(pm.isAlive.Value());
        EXPECT_EQ(pm.health.Value(), 100);
        EXPECT_TRUE(p->Tank(1)->isShielded.Value());
        EXPECT_EQ(p->Tank(1)->gameObject().tag, "Barrier");
        EXPECT_TRUE(p->Tank(1)->shieldSprite->activeSelf());
        EXPECT_EQ(p->Tank(1)->Username.Value().View(), "") << "no signed-in player here";
    }
    EXPECT_FALSE(TurretBodyCollides(w.client(1), 1)) << "switched off on the owner's peer";
    EXPECT_TRUE(TurretBodyCollides(w.host(), 1)) << "others keep the template's state";

    w.StepUntil([&] { return !w.client(1).Tank(1)->isShielded.Value(); }, 6);
    // Measured on the client's own clock, which started about when its tank spawned; 0.2 s leaves
    // room for connecting.
    EXPECT_NEAR(w.client(1).app->time.time, 5.0, 0.2);
    w.Step(0.1);
    for (Peer* p : {&w.host(), &w.client(1)}) {
        EXPECT_EQ(p->Tank(1)->gameObject().tag, "Player") << "hittable once the protection ends";
        EXPECT_FALSE(p->Tank(1)->shieldSprite->activeSelf());
    }
}

TEST(FxSpawn, TheMenuPollKeepsPollingUntilThereIsAnInMatchMenu) {
    {
        World w({.clients = 1});
        ASSERT_TRUE(w.StartAll());
        w.Step(2);
        for (Peer* p : {&w.host(), &w.client(1)})
            for (std::uint64_t id : {0u, 1u}) {
                EXPECT_TRUE(p->Tank(id)->IsInvoking("RMenu"));
                EXPECT_FALSE(p->Tank(id)->sfxm);
            }
    }
    World w({.clients = 1, .runtimeMenu = true});
    ASSERT_TRUE(w.StartAll());
    w.Step(0.5);
    for (Peer* p : {&w.host(), &w.client(1)})
        for (std::uint64_t id : {0u, 1u}) {
            FX& fx = *p->Tank(id);
            const bool owner = fx.IsOwner();
            EXPECT_TRUE(fx.rMenu);
            // The owner's copy waits for the death panel as well.
            EXPECT_EQ(fx.IsInvoking("RMenu"), owner);
            // `sfxm` is set when a copy's poll finishes, so here it is the opposite of still
            // polling.
            EXPECT_EQ(static_cast<bool>(fx.sfxm), !owner);
        }
}

TEST(FxSpawn, WithTheDeathPanelTheOwnersPollHidesItAndStops) {
    World w({.clients = 1, .runtimeMenu = true, .deathPanel = true});
    ASSERT_TRUE(w.StartAll());
    w.Step(0.3);
    for (Peer* p : {&w.host(), &w.client(1)}) {
        for (std::uint64_t id : {0u, 1u}) {
            EXPECT_FALSE(p->Tank(id)->IsInvoking("RMenu"));
            EXPECT_TRUE(p->Tank(id)->sfxm);
        }
        // Find() passes over inactive objects, so an empty result means hidden, not missing.
        EXPECT_FALSE(p->app->Find("RespawnMenu")) << "hidden while the tank lives";
    }
}

TEST(FxDeathPanel, TheOwnerFillsAndShowsItWhenTheThrownTurretLands) {
    World w({.clients = 1, .runtimeMenu = true, .deathPanel = true});
    ASSERT_TRUE(w.StartAll());
    w.host().Within([&] {
        // 3 kills over 2 deaths give the 1.50 below. The step carries both to the owner, whose
        // peer fills the panel.
        w.host().Tank(1)->kills.SetValue(3);
        w.host().Tank(1)->deaths.SetValue(2);
    });
    w.Step(0.1);
    Peer& owner = w.client(1);
    owner.Within([&] { owner.Tank(1)->Die(); });
    GameObject* panel = nullptr;
    // The panel is hidden at this point and Find() would miss it, so inactive objects are searched
    // too.
    for (Transform* t : owner.app->FindObjectsOfType<Transform>(true))
        if (t->gameObject().name == "RespawnMenu") panel = &t->gameObject();
    ASSERT_NE(panel, nullptr);
    // The turret flies for about 1 s: after 0.9 s the panel is still hidden, after 1.1 s it is up.
    w.Step(0.9);
    EXPECT_FALSE(panel->activeSelf()) << "not before the death animation ends";
    w.Step(0.2);
    ASSERT_TRUE(panel->activeSelf());
    auto* menu = panel->GetComponent<RespawnMenu>();
    EXPECT_EQ(menu->kills->text, "3");
    EXPECT_EQ(menu->deaths->text, "2");
    EXPECT_EQ(menu->kd->text, "1.50");
    EXPECT_FALSE(w.host().app->Find("RespawnMenu")) << "only the owner's peer shows it";
    EXPECT_FALSE(owner.Pm(1).isAlive.Value());
    EXPECT_EQ(w.host().Tank(1)->gameObject().tag, "Barrier");
}

TEST(FxHealth, SmokeAndTintFollowTheHealthOnEveryPeer) {
    World w({.clients = 2});
    ASSERT_TRUE(w.StartAll());
    // Below 30 the smoke goes on and above 30 it goes off, while exactly 30 changes nothing: it
    // stays on when coming from 10 and off when coming from 31.
    struct Step {
        int health;
        bool smoke;
    } steps[] = {{70, false}, {40, false}, {10, true}, {30, true}, {29, true},
                 {31, false}, {30, false}, {1, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.health);
        w.client(1).Within([&] { w.client(1).Pm(1).health.SetValue(s.health); });
        w.Step(0.1);
        for (auto& p : w.peers()) {
            EXPECT_EQ(p.Tank(1)->visualFxHandler->activeSelf(), s.smoke) << p.app->config().name;
            EXPECT_TRUE(p.Tank(1)->visualFxHandler->GetComponent<VisualFXHandler>()->isAlive);
        }
    }
    // Health may fall below zero. The smoke was on at 1 and stays on, and the handler's own flag
    // drops although this test does not touch the tank's isAlive.
    w.client(1).Within([&] { w.client(1).Pm(1).health.SetValue(-20); });
    w.Step(0.1);
    for (auto& p : w.peers()) {
        EXPECT_TRUE(p.Tank(1)->visualFxHandler->activeSelf()) << "the wreck keeps smoking";
        EXPECT_FALSE(p.Tank(1)->visualFxHandler->GetComponent<VisualFXHandler>()->isAlive) << "big puffs now";
        EXPECT_EQ(p.Pm(1).body->color, (Color{0.8f, 0.25f, 0.8f, 1}));
    }
}

TEST(FxHealth, ARiseAboveThirtyHidesTheSmokeOfALivingTankAndZeroStartsTheWreck) {
    World w({.clients = 1});
    ASSERT_TRUE(w.StartAll());
    // Health goes straight from 100 to 0, so the smoke was not on before. Zero marks the wreck in
    // the handler but leaves the smoke's visibility as it was.
    w.client(1).Within([&] { w.client(1).Pm(1).health.SetValue(0); });
    w.Step(0.1);
    EXPECT_FALSE(w.host().Tank(1)->visualFxHandler->activeSelf()) << "0 is no smoke level: it keeps its state";
    EXPECT_FALSE(w.host().Tank(1)->visualFxHandler->GetComponent<VisualFXHandler>()->isAlive);
}

// Reports reach the host as server calls from the tank's owner.
struct Reports : ::testing::Test {
    World w{{.clients = 2}};
    void SetUp() override { ASSERT_TRUE(w.StartAll()); }
    std::array<int, 3> Deaths() { return {Count(0, true), Count(1, true), Count(2, true)}; }
    std::array<int, 3> Kills() { return {Count(0, false), Count(1, false), Count(2, false)}; }
    int Count(std::uint64_t id, bool deaths) {
        FX* fx = w.host().Tank(id);
        return deaths ? fx->deaths.Value() : fx->kills.Value();
    }
    // Sends from the peer that owns tank `client`, then steps 0.1 s so that the host has handled
    // the call before the counts are read.
    void FromOwner(int client, const std::function<void(FX&)>& send) {
        Peer& p = w.client(client);
        p.Within([&] { send(*p.Tank(static_cast<std::uint64_t>(client))); });
        w.Step(0.1);
    }
};

TEST_F(Reports, TheHostCountsADeathOnlyForItsSenderAndAKillForAConnectedShooter) {
    FromOwner(1, [](FX& fx) { fx.SendDeathServerRPC(1); });
    EXPECT_EQ(Deaths(), (std::array{0, 1, 0}));
    FromOwner(1, [](FX& fx) { fx.SendDeathServerRPC(2); });
    EXPECT_EQ(Deaths(), (std::array{0, 1, 0})) << "another client's id";
    // The victim's side sends the kill and names the shooter, so client 1 sends two and its own
    // count stays 0.
    FromOwner(1, [](FX& fx) { fx.SendKillServerRPC(2); });
    FromOwner(1, [](FX& fx) { fx.SendKillServerRPC(0); });
    EXPECT_EQ(Kills(), (std::array{1, 0, 1}));
    FromOwner(1, [](FX& fx) { fx.SendKillServerRPC(77); });
    EXPECT_EQ(Kills(), (std::array{1, 0, 1})) << "no such client";
    // No step comes before the check, because on the host the call is handled directly instead of
    // travelling.
    w.host().Within([&] { w.host().Tank(0)->SendDeathServerRPC(0); });
    EXPECT_EQ(Deaths(), (std::array{1, 1, 0})) << "the host's own report runs at once";
    w.Step(0.1);
    EXPECT_EQ(w.client(2).Tank(1)->deaths.Value(), 1) << "every peer sees the counts";
    EXPECT_EQ(w.client(2).Tank(2)->kills.Value(), 1);
}

TEST_F(Reports, AShooterWhoHasLeftGetsNoKillAndAStrangersReportIsRefused) {
    w.client(2).Within([&] { w.client(2).nm().Shutdown(); });
    // The host must have dropped client 2 before the report, or it would still find a connected
    // shooter and count the kill.
    ASSERT_TRUE(w.StepUntil([&] { return !w.host().nm().ConnectedClients().contains(2); }));
    FromOwner(1, [](FX& fx) { fx.SendKillServerRPC(2); });
    EXPECT_EQ(Count(0, false) + Count(1, false), 0);
    // Tank 2 may have gone with its client, so Count() is not asked for it; the loop reads the
    // tanks that are left, inactive ones too.
    for (FX* fx : w.host().app->FindObjectsOfType<FX>(true)) EXPECT_EQ(fx->kills.Value(), 0);
    // Client 1 calls on its copy of the host's tank. The refusal is logged on the calling peer,
    // and the host's count does not move.
    FromOwner(1, [&](FX&) { w.client(1).Tank(0)->SendDeathServerRPC(0); });
    EXPECT_TRUE(w.client(1).log->Contains(LogLevel::Error, net::kOwnershipRefusal));
    EXPECT_EQ(w.host().Tank(0)->deaths.Value(), 0);
}

TEST(FxDeathPanel, TheRatioIsTheKillsAloneWithoutDeathsElseTwoDecimals) {
    // Without deaths the kills are given as a bare whole number, so 4/0 is 4. Otherwise there are
    // two decimals with halves rounded up: 1/8 is exactly 0.125 and gives 0.13, where rounding
    // half to even would give 0.12.
    struct Case {
        int kills, deaths;
        const char* text;
    } cases[] = {{4, 0, "4"}, {0, 1, "0.00"}, {3, 2, "1.50"}, {1, 3, "0.33"}, {0, 0, "0"}, {2, 3, "0.67"}, {7, 1, "7.00"}, {1, 8, "0.13"}, {25, 2, "12.50"}};
    for (const Case& c : cases) EXPECT_EQ(FX::KdText(c.kills, c.deaths), c.text) << c.kills << "/" << c.deaths;
}

}  // namespace
