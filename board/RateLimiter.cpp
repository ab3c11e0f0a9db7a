/*
 * Keeps one token bucket per key, refilled from the time passed whenever the key is used, so no
 * timer is needed. One mutex guards the whole map.
 */
#include "board/RateLimiter.h"

#include <cmath>

namespace board {

int RateLimiter::take(const std::string& key, Clock::time_point now) {
    if (perMinute_ <= 0) return 0;
    const double perSecond = perMinute_ / 60.0;
    std::lock_guard lock(mutex_);
    // Full buckets say nothing a new one would not: drop them so the map stays small.
    if (buckets_.size() > 100000) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            const double seconds = std::chrono::duration<double>(now - it->second.at).count();
            if (it->second.tokens + seconds * perSecond >= perMinute_) it = buckets_.erase(it);
            else
                ++it;
        }
    }
    // A new key starts with a full bucket, which is why dropping full ones changes no answer.
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{perMinute_, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double seconds = std::chrono::duration<double>(now - b.at).count();
        b.tokens = std::min(perMinute_, b.tokens + seconds * perSecond);
        b.at = now;
    }
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return 0;
    }
    // Rounded up so that waiting this long is enough: at 30 per minute with 0.25 tokens left, 0.75
    // / 0.5 = 1.5 s becomes 2.
    return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond)));
}

}  // namespace board
