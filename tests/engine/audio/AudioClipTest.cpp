/*
 * Checks clip loading at two levels. Loaded directly, a clip must have the expected length and
 * format, and a failure must give null plus an error text. Through the app's audio system, a
 * repeated path must give an equal clip, and a repeated failure must add no second log entry.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

struct LengthCase {
    const char* file;
    float seconds;
};

TEST(AudioClip, LengthIsTheSamplesOverTheRate) {
    const LengthCase cases[] = {
        {"sounds/sfx_7_click.wav", 0.06f},
        {"sounds/sfx_0_shot.wav", 0.4f},
        {"sounds/sfx_6_zoom.wav", 0.45f},
        {"sounds/sfx_2_explosion.wav", 1.4f},
        {"music/battle_loop.wav", 16.0f},
    };
    for (const auto& c : cases) {
        std::string error;
        auto clip = AudioClip::Load(c.file, error);
        // Stops the whole test on a failed load, since the checks below dereference the clip.
        ASSERT_TRUE(clip) << c.file << ": " << error;
        // The tolerance is one sample period, about 45 microseconds at 22050 Hz.
        EXPECT_NEAR(clip->length(), c.seconds, 1.0f / clip->frequency()) << c.file;
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_EQ(clip->channels(), 1);
    }
}

TEST(AudioClip, UnreadableFilesAreNullWithAReason) {
    const test::TempDir dir;
    const auto bogus = dir.path / "not-a-wav.wav";
    std::ofstream(bogus) << "RIFF but not really";
    for (const std::filesystem::path& file : {std::filesystem::path("sounds/missing.wav"), bogus,
                                              std::filesystem::path("sprites/shell.png")}) {
        // Fresh for each file, so an earlier file's reason cannot satisfy the check below.
        std::string error;
        EXPECT_FALSE(AudioClip::Load(file, error)) << file;
        EXPECT_FALSE(error.empty()) << file;
    }
}

TEST(AudioSystem, ClipsAreLoadedOnceAndFailuresLoggedOnce) {
    auto app = test::MakeApp();
    // Capturing starts before the first load, so both failed attempts below are counted.
    auto log = test::Capture(*app);
    auto& audio = app->Get<AudioSystem>();
    auto a = audio.LoadClip("sounds/sfx_1_ricochet.wav");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "sfx_1_ricochet");
    EXPECT_EQ(audio.LoadClip("sounds/sfx_1_ricochet.wav"), a);
    EXPECT_FALSE(audio.LoadClip("sounds/none.wav"));
    EXPECT_FALSE(audio.LoadClip("sounds/none.wav"));
    EXPECT_EQ(log->Count(LogLevel::Error, "sounds/none.wav"), 1);
}

}  // namespace
}  // namespace ta
