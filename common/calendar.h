// Day numbers, weekdays and month lengths in the proleptic Gregorian calendar.
//
// Dates are whole numbers held in doubles. Every intermediate value stays a
// whole number below 2^22 for the years 1 to 9999, and each division is
// followed at once by dropping the fraction, so the results are exact.
#pragma once

#include <string_view>

// A day of the calendar, as the clock gives today's.
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

namespace cal {

// Days before each month of a common year, three digits a month.
inline constexpr std::string_view MonthOffsets = "000031059090120151181212243273304334";

// The whole part of a / b; a zero divisor counts as 1.
double TruncDiv(double a, double b);

// The whole part of a - TruncDiv(a, b) * b: the remainder with the sign of a.
double TruncMod(double a, double b);

bool IsLeapYear(double year);

// Proleptic Gregorian ordinal plus 364: 1 January of year 1 is 365.
double DayNumber(double day, double month, double year);

// 0 = Sunday ... 6 = Saturday. A day past the month's end runs on into the next month.
int Weekday(double day, double month, double year);

// Weekday of the last day of the month.
int LastWeekday(double month, double year);

// 28 to 31, found by searching for the day that shares the last day's weekday.
int DaysInMonth(double month, double year);

// Decimal text to a number: optional leading sign, digits, at most one point,
// at most 38 characters before the point. On bad text ok is false and value 0.
void ParseDecimal(std::string_view text, double& value, bool& ok);

}  // namespace cal
