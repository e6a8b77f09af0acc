// Sources on the silent backend: the timing every backend keeps.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentBackend.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

constexpr double kFrame = 1.0 / 60;

// Members initialise in the order they are declared: the App must exist before the log is
// attached, and the log is attached before clips load so that it catches their messages.
struct Scene {
    std::unique_ptr<App> app = test::MakeApp();
    std::shared_ptr<CaptureSink> log = test::Capture(*app);
    AudioSystem& audio = app->Get<AudioSystem>();
    std::shared_ptr<AudioClip> click = audio.LoadClip("sounds/sfx_7_click.wav");     // 0.06 s
    std::shared_ptr<AudioClip> boom = audio.LoadClip("sounds/sfx_2_explosion.wav");  // 1.4 s
    std::shared_ptr<AudioClip> music = audio.LoadClip("music/battle_loop.wav");      // 16 s

    // The cast holds only while the silent backend is in use, which is so as long as nobody opens
    // a device.
    SilentBackend& silent() { return static_cast<SilentBackend&>(audio.backend()); }
    AudioSource& Source(const std::string& name = "SFX_7") {
        return app->CreateGameObject(name).AddComponent<AudioSource>();
    }
};

TEST(AudioSource, OneShotPlaysForTheClipsLengthOfGameTime) {
    Scene s;
    ASSERT_EQ(s.audio.backendKind(), AudioBackendKind::Silent);
    s.app->Step(kFrame);
    AudioSource& src = s.Source();
    EXPECT_FALSE(src.isPlaying());
    src.PlayOneShot(s.boom);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(s.silent().playingCount(), 1);
    // Game time is advanced by steps, so the end can be pinned to a frame: two frames short of 1.4
    // s the clip still sounds, and two frames later it is over.
    test::StepFor(1.4 - 2 * kFrame, kFrame, *s.app);
    EXPECT_TRUE(src.isPlaying()) << "one frame before the end";
    test::StepFor(2 * kFrame, kFrame, *s.app);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(s.silent().playingCount(), 0) << "the voice is let go at its end";
}

// The sound-effect player's way: one object per sound, gone after the clip's length.
TEST(AudioSource, BurstOfOneShotsPlaysAndEndsIndependently) {
    Scene s;
    s.app->Step(kFrame);
    std::vector<AudioSource*> sources;
    // Odd turns make 20 clicks and even turns 20 explosions. With the two sounds on one source
    // below, that is 42 voices.
    for (int i = 0; i < 40; ++i) {
        AudioSource& src = s.Source(i % 2 ? "SFX_0" : "SFX_2");
        src.PlayOneShot(i % 2 ? s.click : s.boom);
        // The delayed destroy uses the clip's own length, so the object goes when its sound ends
        // and doesn't cut it short.
        s.app->Destroy(src.gameObject(), (i % 2 ? s.click : s.boom)->length());
        sources.push_back(&src);
    }
    AudioSource& both = s.Source("Both");
    both.PlayOneShot(s.click);
    both.PlayOneShot(s.boom);
    EXPECT_EQ(s.silent().playingCount(), 42);
    test::StepFor(0.1, kFrame, *s.app);
    // The 21 clicks of 0.06 s have ended after 0.1 s. The 20 explosions and the one on the shared
    // source remain.
    EXPECT_EQ(s.silent().playingCount(), 21) << "the clicks are over, the explosions go on";
    EXPECT_TRUE(both.isPlaying());
    EXPECT_EQ(s.app->Find("SFX_0"), nullptr);
    EXPECT_NE(s.app->Find("SFX_2"), nullptr);
    test::StepFor(1.4, kFrame, *s.app);
    EXPECT_EQ(s.silent().playingCount(), 0);
    EXPECT_FALSE(both.isPlaying());
    EXPECT_EQ(s.app->Find("SFX_2"), nullptr);
}

TEST(AudioSource, LoopingMusicPlaysUntilStopped) {
    Scene s;
    AudioSource* music = nullptr;
    // Build holds back Awake until the callback is done. Without it the source would wake before
    // its clip and loop flag were set, and playOnAwake would have nothing to start.
    s.app->Build([&] {
        music = &s.Source("Music");
        music->clip = s.music;
        music->loop = true;  // playOnAwake starts it
    });
    EXPECT_TRUE(music->isPlaying());
    // 40 s over a 16 s clip is 2.5 lengths, so the loop has wrapped twice.
    test::StepFor(40, 0.1, *s.app);
    EXPECT_TRUE(music->isPlaying()) << "past two and a half lengths";
    EXPECT_EQ(s.silent().playingCount(), 1);
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(s.silent().playingCount(), 0);
}

TEST(AudioSource, PlayRestartsItsClipAndStopEndsOneShotsToo) {
    Scene s;
    AudioSource& src = s.Source();
    src.playOnAwake = false;
    src.clip = s.boom;
    src.Play();
    test::StepFor(1.0, kFrame, *s.app);
    src.Play();  // from the start again: 1.4 s more
    src.PlayOneShot(s.click);
    EXPECT_EQ(s.silent().playingCount(), 2) << "the restart replaced the first play";
    // The first play would have ended at 1.4 s and the click is long over. At 2.0 s only the
    // restarted play, 1.0 s into its 1.4 s, can keep the source playing.
    test::StepFor(1.0, kFrame, *s.app);
    EXPECT_TRUE(src.isPlaying());
    src.PlayOneShot(s.boom);
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(s.silent().playingCount(), 0);
}

TEST(AudioSource, HidingOrUnloadingTheSourceCutsItsSound) {
    Scene s;
    s.app->RegisterScene("Menu", [](App&) {});
    AudioSource& hidden = s.Source("Hidden");
    hidden.PlayOneShot(s.boom);
    // Deactivating the object silences it at once, without a step.
    hidden.gameObject().SetActive(false);
    EXPECT_FALSE(hidden.isPlaying());
    AudioSource& inScene = s.Source("SFX_7");
    inScene.PlayOneShot(s.boom);
    EXPECT_EQ(s.silent().playingCount(), 1);
    // The load takes effect in the next step, which destroys the old scene's objects and their
    // voices with them.
    s.app->LoadScene("Menu");
    s.app->Step(kFrame);
    EXPECT_EQ(s.app->Find("SFX_7"), nullptr);
    EXPECT_EQ(s.silent().playingCount(), 0);
}

TEST(AudioSource, VolumeStaysInRangeAndReachesPlayingSounds) {
    Scene s;
    AudioSource& src = s.Source();
    EXPECT_EQ(src.volume(), 1) << "the platform default";
    // Both sounds start at volume zero, so the values read below can only come from a later change
    // reaching voices already playing.
    src.SetVolume(0);
    src.clip = s.music;
    src.loop = true;
    src.Play();
    src.PlayOneShot(s.boom, 0.5f);
    src.SetVolume(0.8f);
    EXPECT_FLOAT_EQ(s.silent().volumeOf(1), 0.8f);
    // A one-shot keeps its own scale under the source's volume: 0.5 * 0.8 = 0.4. Voice 1 is the
    // looping clip and voice 2 the one-shot, in the order they started.
    EXPECT_FLOAT_EQ(s.silent().volumeOf(2), 0.4f);
    // Values outside 0 to 1 are clamped, both in the source and in the voice: 1.5 becomes 1 and
    // -0.2 becomes 0.
    for (auto [set, got] : {std::pair{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}}) {
        src.SetVolume(set);
        EXPECT_EQ(src.volume(), got) << set;
        EXPECT_EQ(s.silent().volumeOf(1), got);
    }
}

TEST(AudioSource, NothingToPlayOrNowhereToPlayIsAWarning) {
    Scene s;
    AudioSource& src = s.Source();
    src.PlayOneShot(nullptr);
    EXPECT_TRUE(s.log->Contains(LogLevel::Warning, "PlayOneShot was called with a null AudioClip."));
    src.Play();  // no clip: nothing, quietly
    // Disabling the source is enough to refuse a sound, even though its object is still active.
    src.SetEnabled(false);
    src.PlayOneShot(s.click);
    EXPECT_TRUE(s.log->Contains(LogLevel::Warning, "Can not play a disabled audio source"));
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(s.silent().playingCount(), 0);
}

}  // namespace
}  // namespace ta
