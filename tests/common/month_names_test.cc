#include "common/month_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each form of a name, as the sheet and the perpetual calendar write it, in code page 437.
TEST(MonthNames, EveryForm) {
  const char* english[] = {"January", "February", "March",     "April",   "May",      "June",
                           "July",    "August",   "September", "October", "November", "December"};
  const char* finnish[] = {"Tammikuu", "Helmikuu", "Maaliskuu", "Huhtikuu", "Toukokuu", "Kes\x84kuu",
                           "Hein\x84kuu", "Elokuu", "Syyskuu",  "Lokakuu",  "Marraskuu", "Joulukuu"};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(MonthName(m, false), english[m - 1]) << "month " << m;
    EXPECT_EQ(MonthName(m, true), finnish[m - 1]) << "month " << m;
  }
  const char* englishDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const char* finnishDays[] = {"Su", "Ma", "Ti", "Ke", "To", "Pe", "La"};
  const char* lowerDays[] = {"su", "ma", "ti", "ke", "to", "pe", "la"};
  for (int w = 0; w <= 6; ++w) {
    EXPECT_EQ(WeekdayName(w, false), englishDays[w]) << "weekday " << w;
    EXPECT_EQ(WeekdayName(w, true), finnishDays[w]) << "weekday " << w;
    EXPECT_EQ(LowerFinnishWeekday(w), lowerDays[w]) << "weekday " << w;
  }
}

// Out of range is empty rather than a read past the table.
TEST(MonthNames, OutOfRangeIsEmpty) {
  EXPECT_EQ(MonthName(0, true), "");
  EXPECT_EQ(MonthName(13, false), "");
  EXPECT_EQ(WeekdayName(-1, false), "");
  EXPECT_EQ(WeekdayName(7, true), "");
  EXPECT_EQ(LowerFinnishWeekday(7), "");
}

}  // namespace
