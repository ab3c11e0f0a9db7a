#pragma once
// Per-key request limits (a token bucket per key): each key may make `perMinute` requests in
// a burst and then one every 60/perMinute seconds. Thread-safe. 0 per minute means no limit.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimiter(double perMinute) : perMinute_(perMinute) {}
    // 0 when the request may go ahead (it is counted); else the whole seconds until it may.
    int take(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    double perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace board
