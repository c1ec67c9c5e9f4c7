// The calendars' name tables, in code page 437 ("\x84" is "ä"), indexed by
// month - 1 and by weekday 0 = Sunday ... 6 = Saturday.
#pragma once

#include <string>
#include <string_view>

#include "common/switches.h"

inline constexpr std::string_view kEnglishMonths[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

inline constexpr std::string_view kFinnishMonths[12] = {
    "Tammikuu", "Helmikuu", "Maaliskuu", "Huhtikuu", "Toukokuu", "Kes\x84kuu",
    "Hein\x84kuu", "Elokuu", "Syyskuu", "Lokakuu", "Marraskuu", "Joulukuu"};

// Three letters a day in English, two in Finnish.
inline constexpr std::string_view kEnglishWeekdays = "SunMonTueWedThuFriSat";
inline constexpr std::string_view kFinnishWeekdays = "SuMaTiKeToPeLa";

// The month's name, 1 to 12; empty outside.
inline std::string MonthName(int month, bool finnish) {
  if (month < 1 || month > 12) return {};
  return std::string((finnish ? kFinnishMonths : kEnglishMonths)[month - 1]);
}

// The weekday's abbreviation as the table has it ("Sun", "Su"), 0 = Sunday to
// 6 = Saturday; empty outside.
inline std::string WeekdayName(int weekday, bool finnish) {
  if (weekday < 0 || weekday > 6) return {};
  const size_t length = finnish ? 2 : 3;
  return std::string((finnish ? kFinnishWeekdays : kEnglishWeekdays).substr(length * static_cast<size_t>(weekday), length));
}

// The Finnish abbreviation in lower case, "su" to "la", as the perpetual
// calendar's weekday header has it; empty outside 0 to 6.
inline std::string LowerFinnishWeekday(int weekday) { return LowerCaseStr(WeekdayName(weekday, true)); }
