#include "platform/clock_steps.h"

#include <chrono>

namespace {

// One PC tick is 65536 / 1193182 s, so micros * 1193182 / 65'536'000'000 ticks.
constexpr int64_t kTickNumerator = 1'193'182;
constexpr int64_t kTickDenominator = 65'536'000'000;

int64_t TicksAt(int64_t micros) { return micros * kTickNumerator / kTickDenominator; }

int64_t TickStart(int64_t tick) {
  return (tick * kTickDenominator + kTickNumerator - 1) / kTickNumerator;  // rounded up
}

int64_t Floor(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

TimeOfDay ReadingAt(int64_t microsOfDay, ClockSteps steps) {
  int64_t hundredths = 0;
  if (steps == ClockSteps::Hundredths)
    hundredths = microsOfDay / 10'000;
  else
    hundredths = TicksAt(microsOfDay) * 6'553'600 / kTickNumerator;  // tick start in hundredths
  TimeOfDay t;
  t.hundredths = static_cast<int>(hundredths % 100);
  const int64_t seconds = hundredths / 100;
  t.second = static_cast<int>(seconds % 60);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.hour = static_cast<int>(seconds / 3600 % 24);
  return t;
}

int64_t NextStepAt(int64_t micros, ClockSteps steps) {
  const int64_t day = Floor(micros, kMicrosPerDay) * kMicrosPerDay;
  const int64_t inDay = micros - day;
  if (steps == ClockSteps::Hundredths) return day + (inDay / 10'000 + 1) * 10'000;
  const int64_t next = TickStart(TicksAt(inDay) + 1);
  return day + (next < kMicrosPerDay ? next : kMicrosPerDay);
}

int64_t StepStartAt(int64_t micros, ClockSteps steps) {
  const int64_t day = Floor(micros, kMicrosPerDay) * kMicrosPerDay;
  const int64_t inDay = micros - day;
  if (steps == ClockSteps::Hundredths) return day + inDay / 10'000 * 10'000;
  return day + TickStart(TicksAt(inDay));  // every tick changes the hundredths
}

CalendarDate AddDays(CalendarDate date, int64_t days) {
  using namespace std::chrono;
  const sys_days start{year{date.year} / month{static_cast<unsigned>(date.month)} / day{static_cast<unsigned>(date.day)}};
  const year_month_day d{start + std::chrono::days{days}};
  return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
          static_cast<int>(static_cast<unsigned>(d.day()))};
}
