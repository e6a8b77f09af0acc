#include "ads/common/Fill.h"

namespace ta::ads {

bool FillDecider::NextFills() {
    switch (settings_.mode) {
        case FillMode::all:
            return true;
        case FillMode::none:
            return false;
        case FillMode::ratio:
            break;
    }
    std::lock_guard lock(mutex_);
    // Our own mapping to [0, 1): the standard distributions may differ between standard libraries,
    // and a seed must give the same fills under gcc and clang.
    const double draw = static_cast<double>(generator_() >> 11) * 0x1.0p-53;
    return draw < settings_.ratio;
}

}  // namespace ta::ads
