#include "common/calendar.h"

#include <cmath>

namespace cal {

double TruncDiv(double a, double b) {
  if (b == 0) b = 1;
  return std::trunc(a / b);
}

double TruncMod(double a, double b) {
  const double q = TruncDiv(a, b);
  return std::trunc(a - q * b);
}

bool IsLeapYear(double year) {
  return (TruncMod(year, 4) == 0 && TruncMod(year, 100) != 0) || TruncMod(year, 400) == 0;
}

double DayNumber(double day, double month, double year) {
  double s = 365 * year;
  s += std::trunc(year / 4);
  s -= std::trunc(year / 100);
  s += std::trunc(year / 400);
  const int i = static_cast<int>(3 * month - 2);
  double offset = 0;
  bool ok = false;  // the table's fields are always valid
  ParseDecimal(MonthOffsets.substr(static_cast<size_t>(i - 1), 3), offset, ok);
  s += day;
  s += offset;
  if (IsLeapYear(year) && month < 3) s -= 1;
  return s - 1;
}

int Weekday(double day, double month, double year) {
  const double n = DayNumber(day, month, year);
  return static_cast<int>(n - 7 * std::trunc(n / 7));
}

int LastWeekday(double month, double year) {
  double m = month + 1;
  double y = year;
  if (m > 12) {
    y += 1;
    m -= 12;
  }
  const double n = DayNumber(1, m, y) - 1;
  return static_cast<int>(n - 7 * std::trunc(n / 7));
}

int DaysInMonth(double month, double year) {
  const int t = LastWeekday(month, year);
  int k = 27;
  do {
    ++k;
  } while (Weekday(k, month, year) != t);
  return k;
}

void ParseDecimal(std::string_view text, double& value, bool& ok) {
  ok = true;
  value = 0;
  const size_t len = text.size();
  if (len == 0) ok = false;
  bool anyDigit = false;
  int points = 0;
  for (size_t i = 0; i < len; ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    if (i > 0 && (c == '+' || c == '-')) ok = false;
    if (!digit && c != '+' && c != '-' && c != '.') ok = false;
    if (digit) anyDigit = true;
    if (c == '.') ++points;
  }
  if (!anyDigit) ok = false;
  if (points > 1) ok = false;
  // Positions counted from 1, as the text's rules are stated.
  const size_t start = (len > 0 && (text[0] == '+' || text[0] == '-')) ? 2 : 1;
  const size_t lastPoint = text.rfind('.');
  const size_t p = lastPoint == std::string_view::npos ? len + 1 : lastPoint + 1;
  if (p >= start && p - start > 38) ok = false;
  if (!ok) return;
  double v = 0;
  for (size_t i = start; i < p; ++i) v = v * 10 + (text[i - 1] - '0');
  double f = 0;
  for (size_t i = len; i > p; --i) f = f / 10 + (text[i - 1] - '0') / 10.0;
  value = v + f;
  if (text[0] == '-' && value != 0) value = -value;
}

}  // namespace cal
