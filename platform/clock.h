// The local clock: time of day with hundredths, today's date, the time spent,
// and waits that sleep.
#pragma once

#include <cstdint>

struct TimeOfDay {
  int hour = 0;        // 0 to 23
  int minute = 0;      // 0 to 59
  int second = 0;      // 0 to 59
  int hundredths = 0;  // 0 to 99
};

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The wall clock: the local time of day and today's date.
  virtual TimeOfDay Now() = 0;
  virtual CalendarDate Today() = 0;
  // Microseconds on a steady clock that keeps counting while the machine is
  // suspended and never moves with the wall clock (a change to or from
  // daylight saving time, a set clock). Its zero is arbitrary: the difference
  // of two readings is the time actually spent between them.
  virtual int64_t BootMicros() = 0;
  // Sleeps exactly ms milliseconds.
  virtual void Delay(unsigned ms) = 0;
  // Microseconds until Now() reads differently: the next step of the clock.
  virtual int64_t MicrosToNextStep() = 0;
  // Sleeps until the next step of the clock.
  virtual void WaitNextStep() = 0;
};

// Seconds since midnight with hundredths, as the programs compute it.
inline double SecondsOfDay(const TimeOfDay& t) {
  return t.hundredths / 100.0 + t.second + t.minute * 60.0 + t.hour * 3600.0;
}
