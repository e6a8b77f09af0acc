#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST_F(PrefsDir, OpeningRemovesTemporariesOfWritersThatAreGone) {
    PlayerPrefsStore(file).SetInt("a", 1);
    // Writers killed mid-save, as many times as it takes to catch one between its temporary and its rename.
    for (int i = 0; i < 20; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            PlayerPrefsStore writer(file);
            for (int n = 0;; ++n) writer.SetInt("a", n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    // One left for certain by a process that is gone, one of a live process (it may be mid-save), and a
    // file that only looks alike.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const auto stale = dir / ("prefs.json.tmp." + std::to_string(gone) + ".1");
    const auto live = dir / ("prefs.json.tmp." + std::to_string(::getppid()) + ".1");
    const auto other = dir / "prefs.json.tmp.notes";
    for (const auto& p : {stale, live, other}) std::ofstream(p) << "{}";

    PlayerPrefsStore reopened(file);
    std::vector<std::string> left;
    for (auto& entry : std::filesystem::directory_iterator(dir)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"prefs.json", live.filename(), other.filename()}));
    EXPECT_GE(reopened.GetInt("a", -1), 0) << "the file itself is whole";
}

TEST(Prefs, InMemoryStoreWritesNothing) {
    PlayerPrefsStore p;
    p.SetInt("x", 5);
    EXPECT_EQ(p.GetInt("x"), 5);
    EXPECT_TRUE(p.file().empty());
}

}  // namespace
}  // namespace ta
