// The steady clock that every wait and every stamp of the platform counts on.
#pragma once

#include <cstdint>

#include <time.h>

// Microseconds on the steady clock (CLOCK_MONOTONIC).
inline int64_t SteadyMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}
