// The Gregorian calendar worked out here on its own, by the usual rules, to
// check the programs' sheets and dates against.
#pragma once

namespace fuzz {

inline bool Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

inline int MonthLength(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && Leap(year) ? 29 : kDays[month - 1];
}

// 0 = Sunday ... 6 = Saturday.
inline int WeekdayOfFirst(int month, int year) {
  static constexpr int kShift[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + kShift[month - 1] + 1) % 7;
}

}  // namespace fuzz
