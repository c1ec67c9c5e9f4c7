#include "common/month_model.h"

#include <gtest/gtest.h>

#include "common/calendar.h"

namespace {

// Worked examples: where the 1st and the last day stand and how many weeks the month takes.
TEST(MonthModel, Examples) {
  const struct {
    int month, year, firstWeekday;
    int days, weeks, firstColumn, lastColumn;
  } cases[] = {
      {2, 2015, 0, 28, 4, 0, 6},  // Sunday the 1st: four whole weeks
      {2, 2015, 1, 28, 5, 6, 5},  // the same month with weeks from Monday
      {7, 1994, 0, 31, 6, 5, 0},  // Friday the 1st: a sixth week holds the 31st
      {2, 2000, 0, 29, 5, 2, 2},  // leap year by the 400-year rule
      {9, 1752, 0, 30, 5, 5, 6},  // proleptic Gregorian: no days left out
      {12, 3999, 6, 31, 5, 4, 6},  // weeks from Saturday
  };
  for (const auto& c : cases) {
    const MonthModel m = MonthModelOf(c.month, c.year, c.firstWeekday);
    const std::string label = std::to_string(c.month) + "/" + std::to_string(c.year) + " from " +
                              std::to_string(c.firstWeekday);
    EXPECT_EQ(m.days, c.days) << label;
    EXPECT_EQ(m.weeks, c.weeks) << label;
    EXPECT_EQ(m.day[0][static_cast<size_t>(c.firstColumn)], 1) << label;
    EXPECT_EQ(m.day[static_cast<size_t>(c.weeks - 1)][static_cast<size_t>(c.lastColumn)], c.days) << label;
  }
}

// Every day once, in reading order, in the column of its weekday; nothing else in the grid.
TEST(MonthModel, EveryDayInItsWeekdaysColumn) {
  for (const int year : {1800, 1900, 1994, 2024, 3999})
    for (int month = 1; month <= 12; ++month)
      for (int first = 0; first < 7; ++first) {
        const MonthModel m = MonthModelOf(month, year, first);
        int expected = 1;
        for (int week = 0; week < MonthModel::kMaxWeeks; ++week)
          for (int col = 0; col < 7; ++col) {
            const int d = m.day[static_cast<size_t>(week)][static_cast<size_t>(col)];
            if (d == 0) continue;
            ASSERT_EQ(d, expected) << month << "/" << year << " from " << first;
            ASSERT_LT(week, m.weeks);
            EXPECT_EQ(ColumnWeekday(m, col), cal::Weekday(d, month, year)) << d << "." << month << "." << year;
            ++expected;
          }
        EXPECT_EQ(expected, m.days + 1) << month << "/" << year;
      }
}

}  // namespace
