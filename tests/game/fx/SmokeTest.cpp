// The damage-smoke emitter and its puffs.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/App.h"
#include "game/Scripts/VisualFX.h"
#include "game/Scripts/VisualFXHandler.h"
#include "tests/support/TestApp.h"

namespace {

using namespace ta;

// Covers damage smoke in three parts: when and where the emitter makes puffs, how it chooses their
// size, and how a single puff moves and ends. The emitter tests use marker prefabs that never
// remove themselves, so a rise in the object count is exactly what was emitted. The choice of size
// is also checked directly through the static PuffPlace. The puff tests use a prefab with the real
// VisualFX, either aimed by hand for exact numbers or left to its own random course.
constexpr double kFrame = 1.0 / 60;

// Marks a copy of the small or the big test puff; no VisualFX, so copies stay and can be counted.
struct Small : Component {};
struct Big : Component {};

class Emitter : public ::testing::Test {
protected:
    std::unique_ptr<App> app = test::MakeApp("smoke", 7);
    App::Scope scope{*app};
    // The prefabs and the tank are made from the App, so they have to stay declared below it and
    // its scope.
    const Prefab& small = app->RegisterPrefab("Small", [](GameObject& go) { go.AddComponent<Small>(); });
    const Prefab& big = app->RegisterPrefab("Big", [](GameObject& go) { go.AddComponent<Big>(); });
    GameObject& tank = app->CreateGameObject("Tank");

    VisualFXHandler& MakeEmitter(std::vector<const Prefab*> prefabs, bool shown) {
        GameObject& go = app->CreateGameObject("VisualFX", &tank.transform());
        go.transform().SetLocalPosition({0, -0.4f, 0});
        // Set before the handler is added, so an emitter made hidden has no active frame before
        // the test shows it.
        go.SetActive(shown);
        return go.AddComponent<VisualFXHandler>(std::move(prefabs));
    }
    int Smalls() const { return static_cast<int>(app->FindObjectsOfType<Small>().size()); }
    int Bigs() const { return static_cast<int>(app->FindObjectsOfType<Big>().size()); }
    int Puffs() const { return Smalls() + Bigs(); }
};

TEST_F(Emitter, ShownItSmokesAtOnceThenEvery0_8sAndHidingStopsIt) {
    VisualFXHandler& emitter = MakeEmitter({&small, &big}, false);
    test::StepFor(2, kFrame, *app);
    EXPECT_EQ(Puffs(), 0) << "hidden in the template: no smoke";

    emitter.gameObject().SetActive(true);
    app->Step(kFrame);
    const int first = Puffs();
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 4);

    // The next batches come at 0.8 s and 1.6 s after the first.
    std::vector<int> batchFrames;
    int last = first;
    // 110 frames are about 1.83 s: past the batch at 1.6 s and short of the one due at 2.4 s.
    for (int f = 1; f <= 110; ++f) {
        app->Step(kFrame);
        // A changed count marks a batch. This works because the marker puffs stay, so the count
        // never falls.
        if (Puffs() != last) {
            EXPECT_LE(Puffs() - last, 4);
            batchFrames.push_back(f);
            last = Puffs();
        }
    }
    ASSERT_EQ(batchFrames.size(), 2u);
    EXPECT_NEAR(batchFrames[0] * kFrame, 0.8, 1.5 * kFrame);
    EXPECT_NEAR(batchFrames[1] * kFrame, 1.6, 1.5 * kFrame);

    for (Small* s : app->FindObjectsOfType<Small>()) {
        EXPECT_EQ(s->transform().parent(), nullptr) << "puffs are free objects";
        EXPECT_TRUE(Approximately(s->transform().position(), Vector3{0, -0.4f, 0}));
        EXPECT_EQ(s->transform().rotation(), Quaternion::identity());
    }

    emitter.gameObject().SetActive(false);
    const int stopped = Puffs();
    // Long enough for three more batches if the schedule kept running while hidden.
    test::StepFor(3, kFrame, *app);
    EXPECT_EQ(Puffs(), stopped);

    // The tank moves while the emitter is hidden, so new puffs can be told from old ones by
    // position: 5 - 0.4 gives the 4.6 below.
    tank.transform().SetPosition({5, 5, 0});
    emitter.gameObject().SetActive(true);
    app->Step(kFrame);
    EXPECT_GT(Puffs(), stopped) << "shown again: a new schedule, at once";
    int atNewSpot = 0;
    for (Small* s : app->FindObjectsOfType<Small>())
        atNewSpot += Approximately(s->transform().position(), Vector3{5, 4.6f, 0});
    // Only small puffs were counted at the new spot, so equality also shows that no big one was
    // made.
    EXPECT_EQ(atNewSpot, Puffs() - stopped) << "made where the emitter is now; the old ones stay";
}

TEST_F(Emitter, AllPuffsAreSmallWhileAliveAndAboutThreeInTenBigAfterDeathForGood) {
    VisualFXHandler& emitter = MakeEmitter({&small, &big}, true);
    test::StepFor(40, kFrame, *app);
    // 40 s hold about 50 batches of one to four puffs, so this needs an average of little more
    // than one.
    EXPECT_GT(Smalls(), 60);
    EXPECT_EQ(Bigs(), 0);

    emitter.isAlive = false;
    const int before = Smalls();
    test::StepFor(80, kFrame, *app);
    // Only the small puffs need a starting count, as no big one existed before the death.
    const int made = Smalls() - before + Bigs();
    ASSERT_GT(made, 200);
    EXPECT_NEAR(static_cast<double>(Bigs()) / made, 0.3, 0.08);

    emitter.isAlive = true;  // never happens in a match; the size class stays
    const int bigsBefore = Bigs();
    test::StepFor(40, kFrame, *app);
    EXPECT_GT(Bigs(), bigsBefore);
}

TEST(PuffChoice, BigOnlyInTheWrecksSizeClassAndForDrawsAbove0_7) {
    // The place is an index into the prefab list, 0 for small and 1 for big. Both conditions must
    // hold: size 1 stays at 0 even for a draw of 1.0, and size 2 needs a draw strictly above 0.7.
    struct Case {
        int size;
        float draw;
        int place;
    } cases[] = {{1, 0.0f, 0}, {1, 0.99f, 0}, {1, 1.0f, 0}, {2, 0.0f, 0},
                 {2, 0.7f, 0}, {2, 0.70001f, 1}, {2, 1.0f, 1}, {3, 0.9f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(VisualFXHandler::PuffPlace(c.size, c.draw), c.place) << c.size << " " << c.draw;
}

TEST_F(Emitter, WithoutTemplatesItMakesNothing) {
    VisualFXHandler& emitter = MakeEmitter({}, true);
    // The wreck's size class is tried too, since neither place exists in an empty list.
    emitter.isAlive = false;
    const size_t objects = app->objectCount();
    test::StepFor(3, kFrame, *app);
    EXPECT_EQ(app->objectCount(), objects);
}

class Puff : public ::testing::Test {
protected:
    std::unique_ptr<App> app = test::MakeApp("puff", 3);
    App::Scope scope{*app};
    const Prefab& prefab = app->RegisterPrefab("Puff", [](GameObject& go) {
        go.transform().SetLocalScale({0.3f, 0.3f, 1});
        go.AddComponent<VisualFX>();
    });
    GameObject& Make(Vector3 at) { return app->Instantiate(prefab, at, Quaternion::identity()); }
};

TEST_F(Puff, DriftsToItsTargetGrowingAndTurningAndGoesOnArrival) {
    // The start depth of 0.5 is deliberate: the check in the loop shows that the puff is put at z
    // 0 from its first frame.
    GameObject& go = Make({2, 3, 0.5f});
    go.GetComponent<VisualFX>()->Aim(0.5f, {0.6f, -0.8f});  // 1 unit away, at 0.5 units a second
    Ref<GameObject> puff = &go;
    double t = 0;
    bool sawHalf = false;
    while (puff && t < 4) {
        app->Step(kFrame);
        t += kFrame;
        // The step may have removed the puff, so this comes before its transform is read.
        if (!puff) break;
        Transform& tr = puff->transform();
        EXPECT_EQ(tr.position().z, 0);
        // The window is one frame wide and picks the frame at 1 s, halfway along: 2 + 0.3 and 3 -
        // 0.4 give the expected position.
        if (std::abs(t - 1.0) < kFrame / 2) {
            sawHalf = true;
            EXPECT_NEAR(tr.localScale().x, 0.5f, 0.01f);
            EXPECT_EQ(tr.localScale().y, tr.localScale().x);
            EXPECT_EQ(tr.localScale().z, 1);
            EXPECT_TRUE(Approximately(tr.position(), Vector3{2.3f, 2.6f, 0}, 0.01f));
            EXPECT_NEAR(tr.eulerAngles().z, 0.5f, 0.01f) << "0.5 degrees a second";
        }
    }
    // Without this, a puff that went too early would skip the halfway checks unnoticed.
    EXPECT_TRUE(sawHalf);
    EXPECT_NEAR(t, 2.0, 2 * kFrame);
}

TEST_F(Puff, WithNoOffsetItGoesInItsFirstFrameKeepingItsScale) {
    // Notes the scale its object has when it goes.
    struct LastScale : Component {
        // Shared with the test, because the component is gone by the time the value is read.
        std::shared_ptr<Vector3> seen;
        void OnDestroy() override { *seen = transform().localScale(); }
    };
    GameObject& go = Make({1, 1, 0});
    auto seen = std::make_shared<Vector3>();
    go.AddComponent<LastScale>().seen = seen;
    go.GetComponent<VisualFX>()->Aim(0.7f, {0, 0});
    Ref<GameObject> puff = &go;
    app->Step(kFrame);
    EXPECT_FALSE(puff);
    // Still the prefab's scale, so arrival ends the puff before any growth is applied.
    EXPECT_EQ(*seen, (Vector3{0.3f, 0.3f, 1}));
}

TEST_F(Puff, RandomPuffsStayWithinTheirRangeAndEnd) {
    std::vector<Ref<GameObject>> puffs;
    for (int i = 0; i < 50; ++i) puffs.emplace_back(&Make({0, 0, 0}));
    double longest = 0;
    // Runs past the longest possible life: sqrt(2) / 0.1 is about 14.1 s.
    for (double t = 0; t < 16; t += kFrame) {
        app->Step(kFrame);
        for (auto& p : puffs) {
            if (!p) continue;
            longest = t;
            // Just above sqrt(2), the distance to a corner one unit away on both axes.
            EXPECT_LE(Vector2(p->transform().position()).magnitude(), 1.4143f);
        }
    }
    for (auto& p : puffs) EXPECT_FALSE(p) << "at most sqrt(2) / 0.1 s, about 14 s";
    // Guards against all the puffs vanishing at once, which would pass the other checks.
    EXPECT_GT(longest, 0.5);
}

}  // namespace
