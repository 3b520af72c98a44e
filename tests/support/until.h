// SPDX-License-Identifier: MIT
// Waiting for an event in a test: the condition is looked at again after
// 1 ms, then after twice as long each time up to `longest`, so that what
// is there at once costs no wait and a slow event no more than a few looks.
// The deadline is only a guard against a condition that never comes (it is
// generous for slow sanitizer builds).
#pragma once
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

inline bool until(const std::function<bool()>& done, int seconds = 20,
                  std::chrono::milliseconds longest = std::chrono::milliseconds(32)) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, longest)) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(pause);
    }
}

}  // namespace testsupport
