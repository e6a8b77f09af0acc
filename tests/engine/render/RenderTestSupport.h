#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <signal.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/render/Fonts.h"

namespace ta::test {

// A folder of its own for each test case and process, under the working directory (the test's build
// folder under CTest): neither runs of several checkouts nor two runs of one build at once (a stress
// run beside a full one) empty each other's. The folders of runs that have ended are removed, so the
// last run's frames stay for a look.
inline std::filesystem::path CaseDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto caseDir = std::filesystem::current_path() / "frames" /
                         ("ta-render-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::vector<std::filesystem::path> ended;
    std::error_code ec;
    for (const auto& run : std::filesystem::directory_iterator(caseDir, ec)) {
        const std::string name = run.path().filename().string();
        char* end = nullptr;
        const long pid = std::strtol(name.c_str(), &end, 10);
        const bool gone = pid > 0 && *end == '\0' && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if (gone || !run.is_directory()) ended.push_back(run.path());
    }
    for (const auto& run : ended) std::filesystem::remove_all(run, ec);
    const auto dir = caseDir / std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Opaque unless told otherwise: `Rgba{}` is solid black.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
};

// Compares colour only and ignores alpha. The tolerance is inclusive and applies to each channel,
// which absorbs rounding such as 127 against 128.
inline bool Near(const Rgba& x, const Rgba& y, int tolerance = 3) {
    return std::abs(x.r - y.r) <= tolerance && std::abs(x.g - y.g) <= tolerance && std::abs(x.b - y.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Writes a w x h PNG whose pixel (x, y) is paint(x, y).
inline std::filesystem::path WritePng(const std::filesystem::path& file, int w, int h,
                                      const std::function<Rgba(int, int)>& paint) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = paint(x, y);
            // `pitch` is the row length in bytes and may exceed w * 4, so the offset is added to a
            // byte pointer before the cast.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    EXPECT_EQ(IMG_SavePNG(s.get(), file.string().c_str()), 0) << IMG_GetError();
    return file;
}

// A saved frame, read back in one pixel format. A frame that is missing or unreadable (another run
// removed it, the screenshot failed) fails the test and reads as an empty picture, never a crash.
class Shot {
public:
    explicit Shot(const std::filesystem::path& file) {
        SurfacePtr loaded(IMG_Load(file.string().c_str()));
        if (loaded) surface_.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!surface_) ADD_FAILURE() << "no frame in " << file.string() << ": " << IMG_GetError();
    }
    bool ok() const { return surface_ != nullptr; }
    int w() const { return surface_ ? surface_->w : 0; }
    int h() const { return surface_ ? surface_->h : 0; }
    Rgba At(int x, int y) const {
        if (x < 0 || y < 0 || x >= w() || y >= h()) {
            if (ok()) ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside the " << w() << " x " << h() << " frame";
            return {0, 0, 0, 0};
        }
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch);
        Rgba c;
        Uint8 r, g, b, a;
        SDL_GetRGBA(row[x], surface_->format, &r, &g, &b, &a);
        c.r = r;
        c.g = g;
        c.b = b;
        c.a = a;
        return c;
    }
    // Pixels in [x0, x1) x [y0, y1) (the whole frame by default) that match.
    int Count(const std::function<bool(const Rgba&)>& match, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
        if (x1 < 0 || x1 > w()) x1 = w();
        if (y1 < 0 || y1 > h()) y1 = h();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += match(At(x, y)) ? 1 : 0;
        return n;
    }

private:
    SurfacePtr surface_;
};

}  // namespace ta::test
