#pragma once

#include <chrono>

// Milliseconds from start until now on the monotonic clock, as the timing
// lines and the evidence files give them.
inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
