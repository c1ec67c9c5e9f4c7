// The calendars' name tables, in code page 437 ("\x84" is "ä"), indexed by
// month - 1 and by weekday 0 = Sunday ... 6 = Saturday.
#pragma once

#include <string_view>

inline constexpr std::string_view kEnglishMonths[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

inline constexpr std::string_view kFinnishMonths[12] = {
    "Tammikuu", "Helmikuu", "Maaliskuu", "Huhtikuu", "Toukokuu", "Kes\x84kuu",
    "Hein\x84kuu", "Elokuu", "Syyskuu", "Lokakuu", "Marraskuu", "Joulukuu"};

// Three letters a day in English, two in Finnish.
inline constexpr std::string_view kEnglishWeekdays = "SunMonTueWedThuFriSat";
inline constexpr std::string_view kFinnishWeekdays = "SuMaTiKeToPeLa";
