#include "perpetual/month_display.h"

#include <array>
#include <string_view>

#include "common/calendar.h"
#include "perpetual/number_text.h"

namespace vuosiko {

namespace {

// Code page 437: 0x84 is "ä".
constexpr std::array<std::string_view, 12> kMonthNames = {
    "Tammikuu", "Helmikuu", "Maaliskuu", "Huhtikuu", "Toukokuu", "Kes\x84kuu",
    "Hein\x84kuu", "Elokuu", "Syyskuu", "Lokakuu", "Marraskuu", "Joulukuu"};

constexpr std::string_view kWeekdayLetters = "sumatiketopela";

// Columns of the grid: weekday w's two characters start at 21 + 5w.
constexpr int kFirstColumn = 21;
constexpr int kColumnStep = 5;
constexpr int kTitleColumn = 30;
constexpr int kHeaderRow = 3;
constexpr int kFirstWeekRow = 5;

}  // namespace

std::string MonthName(double month) {
  const int m = static_cast<int>(month);
  if (m < 1 || m > 12) return {};
  return std::string(kMonthNames[static_cast<size_t>(m - 1)]);
}

std::string WeekdayAbbrev(int weekday) {
  if (weekday < 0 || weekday > 6) return {};
  return std::string(kWeekdayLetters.substr(static_cast<size_t>(2 * weekday), 2));
}

int DigitCount(int n) {
  int c = n < 0 ? 1 : 0;
  do {
    ++c;
    n /= 10;
  } while (n != 0);
  return c;
}

bool IsRedDay(int weekday, int day, int month, int year) {
  return weekday == 0 || (month == 1 && day == 1) || (month == 5 && day == 1) ||
         (month == 12 && day == 6 && year >= 1917) || (month == 12 && (day == 25 || day == 26));
}

void MonthHeader(Console& con, double month, double year) {
  ClearWindow(con.screen);
  GotoXY(con.screen, kTitleColumn, 1);
  Write(con, MonthName(month));
  WriteLn(con, RightAligned(static_cast<int>(year), 5));
  for (int i = 0; i <= 6; ++i) {
    SetTextColor(con.screen, i == 0 ? kRed : kYellow);
    GotoXY(con.screen, kFirstColumn + kColumnStep * i, kHeaderRow);
    Write(con, WeekdayAbbrev(i));
  }
  WriteLn(con);
}

void MonthDays(Console& con, double day, double month, double year) {
  const int d = static_cast<int>(day);
  const int m = static_cast<int>(month);
  const int y = static_cast<int>(year);
  int row = kFirstWeekRow;
  int col = cal::Weekday(1, month, year);
  const int n = cal::DaysInMonth(month, year);
  for (int j = 1; j <= n; ++j) {
    SetTextColor(con.screen, IsRedDay(col, j, m, y) ? kRed : kYellow);
    GotoXY(con.screen, kFirstColumn + kColumnStep * col, row);
    if (col < 6) {
      ++col;
    } else {
      col = 0;
      row += 2;
    }
    Write(con, std::string(static_cast<size_t>(2 - DigitCount(j)), ' ') + std::to_string(j));
    if (j == d) Write(con, "*");
  }
  SetTextColor(con.screen, kYellow);
  SetTextBackground(con.screen, kBlack);
}

CalendarDate Today(Console& con) { return con.clock.Today(); }

}  // namespace vuosiko
