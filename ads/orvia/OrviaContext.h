#pragma once

#include "ads/common/Fill.h"
#include "ads/common/SerialWorker.h"
#include "ads/common/SurfaceBoard.h"
#include "ads/orvia/OrviaSettings.h"

#include <atomic>
#include <utility>

namespace ta::ads::orvia::detail {

// What the full-screen placements and the banner share.
struct OrviaContext {
    explicit OrviaContext(OrviaSettings s)
        : settings(std::move(s)), fill(settings.fill), worker("orvia-ads", settings.hooks) {}

    const OrviaSettings settings;
    FillDecider fill;
    SurfaceBoard board;
    std::atomic<bool> initialized = false;
    // Last, so that it is stopped before the members its tasks use are destroyed.
    SerialWorker worker;
};

}  // namespace ta::ads::orvia::detail
