#include "common/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace {

using namespace std::chrono;

// Every day of the years 1 to 9999 against the standard library's calendar:
// weekday, day number (ordinal + 364) and month length.
TEST(Calendar, AgreesWithChronoForEveryDayOfYears1To9999) {
  const sys_days epochOfYear1{year{1} / January / 1};
  for (int y = 1; y <= 9999; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      const year_month_day_last last{year{y} / month{m} / std::chrono::last};
      const int length = static_cast<int>(static_cast<unsigned>(last.day()));
      ASSERT_EQ(cal::DaysInMonth(m, y), length) << y << "-" << m;
      for (int d = 1; d <= length; ++d) {
        const sys_days date{year{y} / month{m} / day{static_cast<unsigned>(d)}};
        const double ordinal = (date - epochOfYear1).count() + 1;
        ASSERT_EQ(cal::DayNumber(d, m, y), ordinal + 364) << y << "-" << m << "-" << d;
        ASSERT_EQ(cal::Weekday(d, m, y), static_cast<int>(weekday{date}.c_encoding()))
            << y << "-" << m << "-" << d;
      }
    }
  }
}

TEST(Calendar, KnownDates) {
  EXPECT_EQ(cal::Weekday(1, 1, 2000), 6);
  EXPECT_EQ(cal::Weekday(1, 1, 1900), 1);
  EXPECT_EQ(cal::Weekday(24, 12, 1987), 4);
  EXPECT_EQ(cal::DayNumber(1, 1, 1), 365);
  EXPECT_EQ(cal::DayNumber(1, 1, 2000), 730484);
  EXPECT_EQ(cal::DayNumber(31, 12, 3999), 1460968);
  EXPECT_EQ(cal::DaysInMonth(12, 3999), 31);
  EXPECT_EQ(cal::DaysInMonth(2, 1500), 28);
  EXPECT_EQ(cal::DaysInMonth(2, 1600), 29);
  // Days past the month's end run on into the next month.
  EXPECT_EQ(cal::Weekday(30, 2, 1999), cal::Weekday(2, 3, 1999));
  EXPECT_EQ(cal::Weekday(30, 2, 2000), cal::Weekday(1, 3, 2000));
}

TEST(Calendar, TruncDivAndMod) {
  struct Case { double a, b, div, mod; };
  const Case cases[] = {
      {7, 0, 7, 7}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {7.9, 1, 7, 0}, {14, 7, 2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cal::TruncDiv(c.a, c.b), c.div) << c.a << " / " << c.b;
    EXPECT_EQ(cal::TruncMod(c.a, c.b), c.mod) << c.a << " mod " << c.b;
  }
}

TEST(Calendar, ParseDecimal) {
  struct Case { std::string text; double value; bool ok; };
  const std::string d38(38, '9');
  const Case cases[] = {
      {"031", 31, true},   {"+12", 12, true},  {"5.", 5, true},    {".5", 0.5, true},
      {"-.5", -0.5, true}, {"-0", 0, true},    {"", 0, false},     {"+", 0, false},
      {"-", 0, false},     {".", 0, false},    {"12-", 0, false},  {"1.2.3", 0, false},
      {" 5", 0, false},    {"1e3", 0, false},  {"0.25", 0.25, true},
      {d38, 1e38, true},   {"-" + d38, -1e38, true}, {d38 + "9", 0, false},
      {d38 + "9.", 0, false}, {"+" + d38 + ".5", 1e38, true},
  };
  for (const auto& c : cases) {
    double value = 42;
    bool ok = !c.ok;
    cal::ParseDecimal(c.text, value, ok);
    EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    if (std::abs(c.value) >= 1e37)
      EXPECT_NEAR(value, c.value, 1e24) << '"' << c.text << '"';
    else
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
  double value = 1;
  bool ok = true;
  cal::ParseDecimal("-0", value, ok);
  EXPECT_FALSE(std::signbit(value)) << "-0 is not negated";
}

}  // namespace
