#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/PlayerPrefs.h"

namespace ta {
namespace {

struct PrefsDir : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("ta-prefs-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path file = dir / "prefs.json";
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(PrefsDir, ValuesSurviveReload) {
    {
        PlayerPrefsStore p(file);
        EXPECT_FALSE(p.HasKey("firstLaunch"));
        EXPECT_EQ(p.GetInt("firstLaunch", 7), 7);
        p.SetInt("firstLaunch", 0);
        p.SetInt("firstLaunch", 1);
    }
    PlayerPrefsStore again(file);
    EXPECT_TRUE(again.HasKey("firstLaunch"));
    EXPECT_EQ(again.GetInt("firstLaunch"), 1);
    again.DeleteKey("firstLaunch");
    EXPECT_FALSE(PlayerPrefsStore(file).HasKey("firstLaunch"));
}

TEST_F(PrefsDir, WritesLeaveNoTemporaryAndTornFileIsIgnored) {
    PlayerPrefsStore p(file);
    p.SetInt("a", 3);
    for (auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "prefs.json") << "no temporary left behind";
    // A file cut short (as a crash mid-write with a naive writer would leave it) reads as empty, no crash.
    std::ofstream(file) << "{\"a\": 3, \"b\"";
    PlayerPrefsStore torn(file);
    EXPECT_FALSE(torn.HasKey("a"));
    torn.SetInt("b", 2);
    EXPECT_EQ(PlayerPrefsStore(file).GetInt("b"), 2);
}

TEST_F(PrefsDir, TwoWritersOfOneFileNeverTearIt) {
    // Two stores on one file at once, as two game processes on one machine: every save succeeds and the
    // file is always one writer's whole version (the last writer wins).
    PlayerPrefsStore a(file), b(file);
    int failedA = 0, failedB = 0;
    std::thread ta([&] { for (int i = 0; i < 200; ++i) failedA += a.SetInt("a", i) ? 0 : 1; });
    std::thread tb([&] { for (int i = 0; i < 200; ++i) failedB += b.SetInt("b", i) ? 0 : 1; });
    ta.join();
    tb.join();
    EXPECT_EQ(failedA + failedB, 0) << "no writer's save was lost to the other";
    PlayerPrefsStore back(file);
    EXPECT_TRUE(back.GetInt("a", -1) == 199 || back.GetInt("b", -1) == 199);
    EXPECT_NE(back.HasKey("a"), back.HasKey("b")) << "one writer's whole file, not a mix or a torn one";
    for (auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "prefs.json") << "no temporary left behind";
}

TEST(Prefs, InMemoryStoreWritesNothing) {
    PlayerPrefsStore p;
    p.SetInt("x", 5);
    EXPECT_EQ(p.GetInt("x"), 5);
    EXPECT_TRUE(p.file().empty());
}

}  // namespace
}  // namespace ta
