#pragma once
#include <cstddef>
#include <deque>

namespace ta::net {

// The network clock: the host's time since it started, which every client estimates from
// round trips. Works on the peer's local clock in seconds (the App's real time), passed in.
//
// A client pings the host often at first and then every few seconds (two steady clocks drift
// apart by far less than a frame between answers, and an idle link stays cheap); of the last few answers it
// trusts the one with the shortest round trip (least queued, so least asymmetric). Early
// answers set the clock; later ones only slew it by a little, so it never jumps back a frame.
class NetworkTimeSync {
public:
    static constexpr std::size_t kSamples = 8;
    static constexpr double kFastInterval = 0.25;
    static constexpr int kFastPings = 8;
    static constexpr double kSlowInterval = 5.0;
    static constexpr double kMaxSlew = 0.002;  // seconds per answer
    static constexpr double kJump = 0.1;       // an error this large is corrected at once

    void StartHost(double localClock);
    void StartClient(double localClock);
    void Reset();

    double Time(double localClock) const { return localClock + offset_; }
    bool Synchronised() const { return synchronised_; }

    // Client: the host's time in its approval, with the transport's idea of the round trip.
    void OnApproved(double serverTime, double roundTrip, double localClock);
    // Client: whether a ping is due now; schedules the next one.
    bool PingDue(double localClock);
    void OnPong(double sentClock, double serverTime, double localClock);
    double RoundTrip() const { return roundTrip_; }

private:
    struct Sample {
        double roundTrip;
        double offset;
    };

    double offset_ = 0;
    bool synchronised_ = false;
    double nextPing_ = 0;
    int pingsSent_ = 0;
    int answers_ = 0;
    double roundTrip_ = 0;
    std::deque<Sample> samples_;
};

}  // namespace ta::net
