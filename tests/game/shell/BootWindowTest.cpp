// The boot-to-menu frame in a real window, on the X display the test run is given (Xvfb in CI).
#include <cstdlib>

#include "tests/game/shell/LoadingFrame.h"

namespace {

TEST(BootWindow, InAWindowTheLoadingPanelCoversTheMenuWithItsText) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "needs an X display: run the tests under xvfb-run";
    shell_test::CheckLoadingFrames(ta::RenderMode::Window, ta::test::CaseDir());
}

}  // namespace
