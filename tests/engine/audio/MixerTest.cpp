// The SDL2_mixer backend on SDL's dummy audio driver: real mixer channels, no sound card.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerBackend.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

// One App with its log and audio system. It starts on the silent backend, and a test moves it to
// the mixer by calling OpenDevice.
struct Mixed {
    std::unique_ptr<App> app;
    std::shared_ptr<CaptureSink> log;
    AudioSystem* audio = nullptr;
    explicit Mixed(const std::string& name = "test") {
        app = test::MakeApp(name);
        log = test::Capture(*app);
        audio = &app->Get<AudioSystem>();
    }
    AudioSource& Source() { return app->CreateGameObject("SFX").AddComponent<AudioSource>(); }
    // Valid only after OpenDevice has succeeded, since the cast assumes the mixer backend is the
    // current one.
    MixerDevice& device() { return static_cast<MixerBackend&>(audio->backend()).device(); }
};

TEST(Mixer, BurstOfOneShotsGetsAChannelEach) {
    Mixed m;
    ASSERT_TRUE(m.audio->OpenDevice());
    ASSERT_EQ(m.audio->backendKind(), AudioBackendKind::Mixer);
    EXPECT_TRUE(m.log->Contains(LogLevel::Info, "Audio: playing through SDL2_mixer (dummy)"));
    // Long clips, so none ends on the dummy device's real clock while the test looks.
    auto music = m.audio->LoadClip("music/battle_loop.wav");
    ASSERT_TRUE(music);
    AudioSource& src = m.Source();
    // SDL2_mixer starts with 8 channels, so the device has to allocate more as sounds are added or
    // most of these would find none free.
    for (int i = 0; i < 100; ++i) src.PlayOneShot(music, 0.5f);
    EXPECT_EQ(m.audio->backend().playingCount(), 100);
    EXPECT_GE(m.device().channelCount(), 100);
    EXPECT_TRUE(src.isPlaying());
    src.Stop();
    EXPECT_EQ(m.audio->backend().playingCount(), 0);
}

TEST(Mixer, TimingIsGameTimeAsOnTheSilentBackend) {
    Mixed m;
    ASSERT_TRUE(m.audio->OpenDevice());
    auto click = m.audio->LoadClip("sounds/sfx_7_click.wav");
    AudioSource& src = m.Source();
    src.PlayOneShot(click);
    // Long real-time frames are cut to maximumDeltaTime of game time; the source still counts game time.
    m.app->Step(0.05);
    // 0.05 s is still inside the 0.06 s clip, while the second step brings the total to 0.10 s and
    // past its end. The mixer channel must be released then, however much real time has gone by.
    EXPECT_TRUE(src.isPlaying());
    m.app->Step(0.05);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(m.audio->backend().playingCount(), 0);
}

TEST(Mixer, AppsShareTheDeviceButNotEachOthersSounds) {
    Mixed host("host");
    Mixed client("client");
    ASSERT_TRUE(host.audio->OpenDevice());
    ASSERT_TRUE(client.audio->OpenDevice());
    // Both backends point at one device, since SDL2_mixer's state is global to the process. Each
    // backend therefore has to count and stop its own channels only.
    EXPECT_EQ(&host.device(), &client.device());
    auto music = host.audio->LoadClip("music/battle_loop.wav");
    auto music2 = client.audio->LoadClip("music/battle_loop.wav");
    AudioSource& a = host.Source();
    AudioSource& b = client.Source();
    a.PlayOneShot(music);
    b.PlayOneShot(music2);
    // Stopping the host's source must not halt every channel on the shared device: the client's
    // sound goes on.
    a.Stop();
    EXPECT_EQ(host.audio->backend().playingCount(), 0);
    EXPECT_EQ(client.audio->backend().playingCount(), 1);
    // This destroys the host's objects and audio system too, so neither the source a nor
    // host.audio may be used from here on.
    host.app.reset();  // the device stays open for the client
    EXPECT_EQ(client.audio->backend().playingCount(), 1);
    b.PlayOneShot(music2);
    EXPECT_EQ(client.audio->backend().playingCount(), 2);
}

TEST(Mixer, SwitchingBackendKeepsTheTiming) {
    Mixed m;
    auto boom = m.audio->LoadClip("sounds/sfx_2_explosion.wav");
    AudioSource& src = m.Source();
    src.PlayOneShot(boom);
    // Opening the device doesn't carry over voices already started. The source keeps counting the
    // first sound's time, but the mixer has no channel for it.
    ASSERT_TRUE(m.audio->OpenDevice());
    EXPECT_TRUE(src.isPlaying()) << "started silent, goes on silently";
    EXPECT_EQ(m.audio->backend().playingCount(), 0);
    src.PlayOneShot(boom);
    EXPECT_EQ(m.audio->backend().playingCount(), 1);
    // Closing takes the channel away, yet the source still runs on until the clip's 1.4 s of game
    // time are over.
    m.audio->CloseDevice();
    EXPECT_EQ(m.audio->backendKind(), AudioBackendKind::Silent);
    EXPECT_TRUE(src.isPlaying());
    test::StepFor(1.5, 0.1, *m.app);
    EXPECT_FALSE(src.isPlaying());
}

TEST(Mixer, NoUsableDriverFallsBackToTheDummyOne) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // An earlier fallback in this process leaves its overriding hint behind.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    {
        // The inner scope tears the App down before the environment is put back, so the whole life
        // of its device falls under the bad driver name.
        Mixed m;
        EXPECT_TRUE(m.audio->OpenDevice());
        EXPECT_EQ(m.audio->backendKind(), AudioBackendKind::Mixer);
        EXPECT_TRUE(m.log->Contains(LogLevel::Warning, "using SDL's dummy audio driver"));
        AudioSource& src = m.Source();
        src.PlayOneShot(m.audio->LoadClip("music/battle_loop.wav"));
        EXPECT_EQ(m.audio->backend().playingCount(), 1);
    }
    // An unset variable is removed again and not set to an empty string, so later tests see the
    // environment as it was.
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace ta
