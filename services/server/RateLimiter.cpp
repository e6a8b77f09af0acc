#include "services/server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace ta::services {

double RateLimiter::Refilled(const Bucket& bucket, TimePoint now) const {
    // A clock that stepped back refills nothing rather than draining the bucket.
    const double elapsed = std::max(0.0, std::chrono::duration<double>(now - bucket.last).count());
    return std::min(limit_.burst, bucket.tokens + elapsed * limit_.perSecond);
}

std::optional<Duration> RateLimiter::Take(std::string_view key, TimePoint now) {
    std::lock_guard lock(mutex_);
    auto [it, added] = buckets_.try_emplace(std::string(key), Bucket{limit_.burst, now});
    Bucket& bucket = it->second;
    bucket.tokens = Refilled(bucket, now);
    bucket.last = std::max(bucket.last, now);
    std::optional<Duration> wait;
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
    } else {
        const double seconds = (1 - bucket.tokens) / limit_.perSecond;
        wait = Duration(static_cast<Duration::rep>(std::ceil(seconds * 1000)));
    }
    if (added && buckets_.size() >= forgetAt_) ForgetFullBuckets(now);
    return wait;
}

std::size_t RateLimiter::TrackedKeys() const {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

// A full bucket is the same as no bucket, so dropping those bounds the memory by
// the players active within one refill time.
void RateLimiter::ForgetFullBuckets(TimePoint now) {
    std::erase_if(buckets_, [&](const auto& entry) { return Refilled(entry.second, now) >= limit_.burst; });
    forgetAt_ = std::max<std::size_t>(1024, buckets_.size() * 2);
}

}  // namespace ta::services
