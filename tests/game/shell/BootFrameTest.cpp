// The boot-to-menu frame drawn offscreen and checked by pixel.
#include "tests/game/shell/LoadingFrame.h"

namespace {

TEST(BootFrame, OffscreenTheLoadingPanelCoversTheMenuWithItsText) {
    shell_test::CheckLoadingFrames(ta::RenderMode::Headless, ta::test::CaseDir());
}

}  // namespace
