/*
 * Keeps one offset that turns the local clock into network time. The host fixes it at the start; a
 * client takes a first estimate from its approval, then refines it with each accepted pong, from
 * the sample with the shortest round trip.
 */
#include "net/manager/NetworkTimeSync.h"

#include <algorithm>
#include <cmath>

namespace ta::net {

void NetworkTimeSync::StartHost(double localClock) {
    Reset();
    // Makes Time(localClock) exactly 0 at the start.
    offset_ = -localClock;
    synchronised_ = true;
}

void NetworkTimeSync::StartClient(double localClock) {
    Reset();
    offset_ = -localClock;
}

void NetworkTimeSync::Reset() {
    offset_ = 0;
    synchronised_ = false;
    nextPing_ = 0;
    pingsSent_ = 0;
    answers_ = 0;
    roundTrip_ = 0;
    samples_.clear();
}

void NetworkTimeSync::OnApproved(double serverTime, double roundTrip, double localClock) {
    // Assumes the answer took half the round trip: server time 10, round trip 0.1 and local clock
    // 4 give an offset of 6.05, so Time(4) is 10.05.
    offset_ = serverTime + roundTrip / 2 - localClock;
    roundTrip_ = roundTrip;
    nextPing_ = localClock;
}

bool NetworkTimeSync::PingDue(double localClock) {
    if (localClock < nextPing_) return false;
    ++pingsSent_;
    // The count is raised first, so pings one to seven schedule the next after 0.25 s, and the
    // eighth onwards after 1 s.
    nextPing_ = localClock + (pingsSent_ < kFastPings ? kFastInterval : kSlowInterval);
    return true;
}

void NetworkTimeSync::OnPong(double sentClock, double serverTime, double localClock) {
    const double roundTrip = localClock - sentClock;
    // An answer to a ping from before a restart, or a forged one: nothing to learn from it.
    if (!(roundTrip >= 0 && roundTrip < 10) || !std::isfinite(serverTime)) return;
    samples_.push_back({roundTrip, serverTime + roundTrip / 2 - localClock});
    if (samples_.size() > kSamples) samples_.pop_front();
    const Sample best = *std::min_element(samples_.begin(), samples_.end(),
                                          [](const Sample& a, const Sample& b) { return a.roundTrip < b.roundTrip; });
    roundTrip_ = best.roundTrip;
    const double error = best.offset - offset_;
    // The first four accepted answers set the offset outright. From the fifth on, an error of 0.05
    // moves it by only 0.002, while one of 0.15 exceeds kJump and is taken whole.
    if (++answers_ <= kFastPings / 2 || std::abs(error) > kJump) {
        offset_ = best.offset;
    } else {
        offset_ += std::clamp(error, -kMaxSlew, kMaxSlew);
    }
    synchronised_ = true;
}

}  // namespace ta::net
