#include "platform/real_clock.h"

#include <ctime>

RealClock::RealClock(TtySession& session, ClockSteps steps) : session_(session), steps_(steps) {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  anchorSteady_ = SteadyMicros();
  tm local{};
  localtime_r(&wall.tv_sec, &local);
  anchorMicros_ = ((int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec) * 1'000'000 + wall.tv_nsec / 1000;
  anchorDate_ = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int64_t RealClock::Micros() const { return anchorMicros_ + (SteadyMicros() - anchorSteady_); }

TimeOfDay RealClock::Now() { return ReadingAt(Micros() % kMicrosPerDay, steps_); }

CalendarDate RealClock::Today() { return AddDays(anchorDate_, Micros() / kMicrosPerDay); }

void RealClock::Delay(unsigned ms) {
  const int64_t deadline = SteadyMicros() + int64_t{ms} * 1000;
  while (SteadyMicros() < deadline) session_.WaitUntil(deadline, false);
}

int64_t RealClock::MicrosToNextStep() {
  const int64_t now = Micros();
  return NextStepAt(now, steps_) - now;
}

void RealClock::WaitNextStep() {
  const int64_t deadline = SteadyMicros() + MicrosToNextStep();
  while (SteadyMicros() < deadline) session_.WaitUntil(deadline, false);
}
