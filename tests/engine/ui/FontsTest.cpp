/*
 * Opens fonts, measures and renders text through an app's Fonts, and checks the results by size
 * and by pixel. Opened fonts are kept per size and style, and changing a style's path must drop
 * the ones already open. The SDL_ttf library beneath is shared between apps, so the last test
 * looks at its state across two of them.
 */
#include "engine/render/Fonts.h"

#include <gtest/gtest.h>

#include "tests/support/TestApp.h"

namespace ta {
namespace {

// Visits each pixel of a text surface as ARGB8888.
template <class F>
void ForEachPixel(SDL_Surface* s, F&& visit) {
    // The conversion makes a new surface with 32 bits per pixel, whatever the source has. It is
    // freed at the end, and the caller keeps its own.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        // The pitch is a row's length in bytes and may exceed the width times four, so rows are
        // found by byte before the cast.
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) visit(row[x]);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
}

TEST(Fonts, OpensEachSizeAndStyleOnceAndMeasuresLines) {
    auto app = test::MakeApp();
    auto& fonts = app->Get<Fonts>();
    TTF_Font* a = fonts.Get(18);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(fonts.Get(18), a);
    EXPECT_NE(fonts.Get(18, FontStyle::Bold), a);
    EXPECT_NE(fonts.Get(24), a);
    // Size 18 regular, 18 bold and 24 regular. Asking for 18 again opened nothing.
    EXPECT_EQ(fonts.openCount(), 3u);

    TextExtent one = fonts.Measure("Play", 18);
    TextExtent longer = fonts.Measure("Play online", 18);
    EXPECT_GT(one.w, 0);
    EXPECT_GT(longer.w, one.w);
    EXPECT_EQ(one.h, longer.h);
    EXPECT_GT(fonts.Measure("Play", 36).w, one.w);
    EXPECT_GE(fonts.Measure("Play", 18, FontStyle::Bold).w, one.w);

    TextExtent empty = fonts.Measure("", 18);
    EXPECT_EQ(empty.w, 0);
    // An empty string still takes up a line's height, so a layout does not collapse when a text is
    // cleared.
    EXPECT_EQ(empty.h, one.h);
    TextExtent twoLines = fonts.Measure("Play\nPlay online", 18);
    // The widest line sets the width, and the first line adds a full line step to the height.
    EXPECT_EQ(twoLines.w, longer.w);
    EXPECT_EQ(twoLines.h, fonts.LineHeight(18) + one.h);
    // Multi-byte UTF-8 counts as one character, not as two Latin-1 ones.
    EXPECT_LT(fonts.Measure("é", 18).w, fonts.Measure("AA", 18).w);
}

TEST(Fonts, RendersColouredTextAndNothingForEmptyText) {
    auto app = test::MakeApp();
    auto& fonts = app->Get<Fonts>();
    SurfacePtr s = fonts.Render("Host", 20, Color::red());
    ASSERT_TRUE(s);
    TextExtent size = fonts.Measure("Host", 20);
    EXPECT_EQ(s->w, size.w);
    // The ink is the colour asked for, and there is ink.
    int red = 0;
    int other = 0;
    ForEachPixel(s.get(), [&](Uint32 p) {
        // Letter edges are smoothed through their alpha, so faint pixels are skipped and just the
        // solid ink is counted.
        if ((p >> 24) < 200) return;
        Uint8 r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // The condition picks which of the two counters goes up.
        ++(r > 200 && g < 50 && b < 50 ? red : other);
    });
    EXPECT_GT(red, 20);
    EXPECT_EQ(other, 0);

    EXPECT_FALSE(fonts.Render("", 20, Color::white()));
    SurfacePtr wrapped = fonts.Render("one two three four five six", 20, Color::white(), FontStyle::Regular, 80);
    ASSERT_TRUE(wrapped);
    EXPECT_LE(wrapped->w, 80);
    EXPECT_GT(wrapped->h, fonts.LineHeight(20));
}

TEST(Fonts, MissingFileIsReportedOnceAndDrawsNothing) {
    auto app = test::MakeApp();
    auto log = test::Capture(*app);
    auto& fonts = app->Get<Fonts>();
    // Opens the size first, so the null below shows that SetPath discards a font already held.
    ASSERT_NE(fonts.Get(16), nullptr);
    fonts.SetPath(FontStyle::Regular, "/nonexistent/NoSuch.ttf");
    EXPECT_EQ(fonts.Get(16), nullptr);
    EXPECT_EQ(fonts.Measure("abc", 16), TextExtent{});
    EXPECT_FALSE(fonts.Render("abc", 16, Color::white()));
    // Get, Measure and Render all failed on this file, and together they may log just one error.
    EXPECT_EQ(log->Count(LogLevel::Error, "NoSuch.ttf"), 1);
    EXPECT_NE(fonts.Get(16, FontStyle::Bold), nullptr);
    EXPECT_EQ(fonts.Get(0), nullptr);
}

TEST(Fonts, SeveralAppsShareTheLibraryUntilTheLastGoes) {
    auto first = test::MakeApp("first");
    auto second = test::MakeApp("second");
    ASSERT_NE(first->Get<Fonts>().Get(12), nullptr);
    ASSERT_NE(second->Get<Fonts>().Get(12), nullptr);
    first.reset();
    EXPECT_NE(TTF_WasInit(), 0);
    EXPECT_GT(second->Get<Fonts>().Measure("still open", 12).w, 0);
    second.reset();
    // Holds only while no other app in the process keeps the library open.
    EXPECT_EQ(TTF_WasInit(), 0);
}

}  // namespace
}  // namespace ta
