// The sound-effect player: one short-lived object per request, named by slot, playing its clip once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "game/Shell/SFXManager.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace {

using namespace ta;

// Ten milliseconds a frame, fine enough to tell apart clips whose lengths differ by 0.05 s.
constexpr double kFrame = 0.01;

class SoundPlayer : public ::testing::Test {
protected:
    shell_test::QuietGame quiet;
    shell_test::Game& game = quiet.game;

    // Game leaves Boot loaded but not stepped; two frames take it to Menu, and the assertion stops
    // a test that would otherwise run in another scene.
    void SetUp() override {
        game->Step(kFrame);
        game->Step(kFrame);
        ASSERT_EQ(game->activeSceneName(), "Menu");
    }
    // The call is made between frames, so Within has to make this App current for it.
    void Play(Vector3 pos, int slot) {
        game.Within([&] { SFXManager::Instance()->PlaySFX(pos, slot); });
    }
    // Matches the whole object name. Sounds of one slot share a name, so two of them come back as
    // two entries.
    std::vector<GameObject*> Sounds(const std::string& name) {
        std::vector<GameObject*> out;
        for (AudioSource* s : game->FindObjectsOfType<AudioSource>(true))
            if (s->gameObject().name == name) out.push_back(&s->gameObject());
        return out;
    }
    int Playing() { return game->Get<AudioSystem>().backend().playingCount(); }
};

TEST_F(SoundPlayer, EachSlotPlaysItsClipOnceAtThePositionForTheClipsLength) {
    const std::vector<float> lengths = {0.4f, 0.5f, 1.4f,  0.4f,
                                        0.6f, 0.7f, 0.45f, 0.06f};  // assets/README.md
    for (int slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        // Slot 2, for example, plays at (3, -2, 0); slot 7 plays at the origin.
        const Vector3 pos = slot == 7 ? Vector3{0, 0, 0} : Vector3{1.5f * slot, -2.0f, 0};
        Play(pos, slot);
        auto made = Sounds("SFX_" + std::to_string(slot));
        ASSERT_EQ(made.size(), 1u);
        GameObject& sound = *made[0];
        EXPECT_EQ(sound.transform().parent(), nullptr);
        EXPECT_EQ(sound.scene(), game->activeScene());
        EXPECT_EQ(sound.transform().position(), pos);
        auto* source = sound.GetComponent<AudioSource>();
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(source->clip, nullptr) << "a one-shot, not the source's own clip";
        EXPECT_FALSE(source->loop);
        EXPECT_EQ(Playing(), 1);

        // The Ref turns false when the object is destroyed, which is what ends the loop; the plain
        // reference must not be used after that. The 3 s limit stops the wait for a sound that
        // never ends.
        Ref<GameObject> alive = &sound;
        double lived = 0;
        while (alive && lived < 3) {
            game->Step(kFrame);
            lived += kFrame;
        }
        // The count grows by whole frames, so 1.5 frames of slack let the 0.06 s clip end after 5,
        // 6 or 7 of them.
        EXPECT_NEAR(lived, lengths[slot], 1.5 * kFrame);
        EXPECT_EQ(Playing(), 0);
    }
}

TEST_F(SoundPlayer, TwoCallsInOneFrameMakeTwoSoundsThatEndOnTheirOwn) {
    Play({1, 0, 0}, 1);
    Play({-1, 0, 0}, 1);
    auto first = Sounds("SFX_1");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(Playing(), 2);
    // Taken before any step, because the raw pointers in the vector do not tell when their objects
    // are gone.
    Ref<GameObject> a = first[0], b = first[1];

    test::StepFor(0.3, kFrame, *game);
    Play({0, 3, 0}, 1);
    Ref<GameObject> later = Sounds("SFX_1").back();
    ASSERT_NE(later.get(), a.get());
    EXPECT_EQ(Playing(), 3);

    test::StepFor(0.25, kFrame, *game);  // 0.55 s after the pair, 0.25 s after the third
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(later);
    EXPECT_EQ(Playing(), 1);
    // This brings the third sound to 0.55 s, past its 0.5 s clip.
    test::StepFor(0.3, kFrame, *game);
    EXPECT_FALSE(later);
    EXPECT_EQ(Playing(), 0);
}

TEST_F(SoundPlayer, ASceneLoadCutsAPlayingSoundAndThePlayerGoesOn) {
    SFXManager* player = game.Within([] { return SFXManager::Instance(); });
    Play({2, 2, 0}, 2);  // 1.4 s
    Ref<GameObject> explosion = Sounds("SFX_2").at(0);
    // Only 0.2 s of the clip has played, so its end below comes from the scene load.
    test::StepFor(0.2, kFrame, *game);
    ASSERT_TRUE(explosion);

    game->LoadScene("Game");
    game->Step(kFrame);
    EXPECT_FALSE(explosion);
    EXPECT_EQ(Playing(), 0) << "its sound stops with it";
    ASSERT_EQ(game.Within([] { return SFXManager::Instance(); }), player);

    Play({0, 0, 0}, 7);
    auto click = Sounds("SFX_7");
    ASSERT_EQ(click.size(), 1u);
    EXPECT_EQ(click[0]->scene()->name(), "Game");
    EXPECT_EQ(Playing(), 1);
    // Longer than the 0.06 s click.
    test::StepFor(0.1, kFrame, *game);
    EXPECT_TRUE(Sounds("SFX_7").empty());
}

TEST_F(SoundPlayer, ASlotWithoutAClipIsAnErrorAndPlaysNothing) {
    // The clips fill slots 0 to 7, so these are the first numbers outside on either side.
    for (int slot : {8, -1}) {
        Play({0, 0, 0}, slot);
        EXPECT_TRUE(Sounds("SFX_" + std::to_string(slot)).empty());
        EXPECT_TRUE(game.log->Contains(LogLevel::Error, "no clip in slot " + std::to_string(slot)));
    }
    EXPECT_EQ(Playing(), 0);
}

}  // namespace
