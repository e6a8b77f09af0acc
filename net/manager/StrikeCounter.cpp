/*
 * Keeps strike times oldest first, so expiry only pops from the front; `now` must not run
 * backwards between calls.
 */
#include "net/manager/StrikeCounter.h"

namespace ta::net {

bool StrikeCounter::Add(double now) {
    times_.push_back(now);
    while (!times_.empty() && times_.front() < now - kWindowSeconds) times_.pop_front();
    return times_.size() >= kLimit;
}

}  // namespace ta::net
