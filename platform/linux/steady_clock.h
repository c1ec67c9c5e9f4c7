// The steady clock that every stamp of the platform counts on, and the boot
// clock that its waits end on.
#pragma once

#include <cstdint>

#include <time.h>

// Microseconds on the steady clock (CLOCK_MONOTONIC).
inline int64_t SteadyMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

// Microseconds on the boot clock (CLOCK_BOOTTIME): the steady clock, but it
// counts on while the machine is suspended. Waits end on it, so that a wait
// whose end passed during a suspend ends at the wake-up.
inline int64_t BootClockMicros() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}
