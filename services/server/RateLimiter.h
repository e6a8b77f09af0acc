#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "services/server/Clock.h"

namespace ta::services {

struct RateLimit {
    double perSecond = 10;  // sustained requests
    double burst = 30;      // requests allowed at once after a quiet spell
};

// A token bucket per key (a player id, or an address before sign-in). Thread-safe.
class RateLimiter {
public:
    explicit RateLimiter(RateLimit limit) : limit_(limit) {}

    // Nothing when the request may go ahead; else how long until one would.
    std::optional<Duration> Take(std::string_view key, TimePoint now);

    std::size_t TrackedKeys() const;

private:
    struct Bucket {
        double tokens = 0;
        TimePoint last;
    };

    double Refilled(const Bucket& bucket, TimePoint now) const;
    void ForgetFullBuckets(TimePoint now);

    RateLimit limit_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t forgetAt_ = 1024;
};

}  // namespace ta::services
