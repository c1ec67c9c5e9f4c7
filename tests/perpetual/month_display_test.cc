#include "perpetual/month_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/perpetual/vuosiko_fixture.h"

namespace vuosiko {
namespace {

using testing::Cp437;
using testing::FakeVuosiko;

constexpr int kWindowTop = 6;  // window row 1 is screen row 6

// Draws the month of the given date as the dialogue does, into the working window.
TextScreen DrawMonth(int day, int month, int year) {
  FakeVuosiko v;
  v.EnterWorkingWindow();
  MonthHeader(v.con, month, year);
  MonthDays(v.con, day, month, year);
  return v.con.screen;
}

int Foreground(const TextScreen& s, int x, int windowRow) { return CellAt(s, x, kWindowTop + windowRow - 1).attr & 0x0F; }

// The display for 24 December 1987, cell by cell: characters, and under each
// row the colour of each character written ('r' red, 'y' yellow).
TEST(MonthDisplay, ExampleMonthCellsAndColours) {
  const TextScreen s = DrawMonth(24, 12, 1987);
  const struct {
    const char* text;
    const char* colours;
  } rows[15] = {
      {"                             Joulukuu 1987", "                             yyyyyyyyyyyyy"},
      {"", ""},
      {"                    su   ma   ti   ke   to   pe   la", "                    rr   yy   yy   yy   yy   yy   yy"},
      {"", ""},
      {"                               1    2    3    4    5", "                               y    y    y    y    y"},
      {"", ""},
      {"                     6    7    8    9   10   11   12", "                     r    y    y    y   yy   yy   yy"},
      {"", ""},
      {"                    13   14   15   16   17   18   19", "                    rr   yy   yy   yy   yy   yy   yy"},
      {"", ""},
      {"                    20   21   22   23   24*  25   26", "                    rr   yy   yy   yy   yyy  rr   rr"},
      {"", ""},
      {"                    27   28   29   30   31", "                    rr   yy   yy   yy   yy"},
      {"", ""},
      {"", ""},
  };
  for (int r = 1; r <= 15; ++r) {
    const std::string colours = rows[r - 1].colours;
    EXPECT_EQ(RowText(s, kWindowTop + r - 1), rows[r - 1].text) << "window row " << r;
    for (int x = 1; x <= 80; ++x) {
      const Cell& cell = CellAt(s, x, kWindowTop + r - 1);
      EXPECT_EQ(cell.attr >> 4, 0) << "background at column " << x << ", window row " << r;
      if (cell.ch == ' ') continue;
      const char want = static_cast<size_t>(x) <= colours.size() ? colours[x - 1] : ' ';
      EXPECT_EQ(Foreground(s, x, r), want == 'r' ? 4 : 14) << "column " << x << ", window row " << r;
    }
  }
  // Yellow on black again, the cursor right behind the last day.
  EXPECT_EQ(s.attr, 0x0E);
  EXPECT_EQ(WhereX(s), 43);
  EXPECT_EQ(WhereY(s), 13);
}

// Where day j of the drawn month stands: column and window row of its first
// character, or {0, 0} when it is not found.
struct Place {
  int x = 0, row = 0;
  bool operator==(const Place&) const = default;
};
Place FindDay(const TextScreen& s, int j) {
  const std::string text = (j < 10 ? " " : "") + std::to_string(j);
  for (int row = 5; row <= 15; row += 2) {
    const std::string line = RowText(s, kWindowTop + row - 1) + "  ";
    for (int x = 21; x <= 51; x += 5)
      if (line.substr(static_cast<size_t>(x - 1), 2) == text) return {x, row};
  }
  return {};
}

TEST(MonthDisplay, FirstAndLastWeeks) {
  // February 1987: the 1st a Sunday, 28 days filling rows 5 to 11 exactly.
  const TextScreen feb = DrawMonth(1, 2, 1987);
  EXPECT_EQ(FindDay(feb, 1), (Place{21, 5}));
  EXPECT_EQ(Foreground(feb, 22, 5), 4);
  EXPECT_EQ(FindDay(feb, 28), (Place{51, 11}));
  EXPECT_EQ(RowText(feb, kWindowTop + 12), "");
  EXPECT_EQ(RowText(feb, kWindowTop + 10), "                    22   23   24   25   26   27   28");

  // December 1990: the 1st a Saturday alone on row 5, the 30th and 31st on row 15.
  const TextScreen dec = DrawMonth(1, 12, 1990);
  EXPECT_EQ(RowText(dec, kWindowTop + 4), std::string(50, ' ') + " 1*");
  EXPECT_EQ(RowText(dec, kWindowTop + 14), "                    30   31");
  EXPECT_EQ(Foreground(dec, 21, 15), 4);  // the 30th is a Sunday
  EXPECT_EQ(Foreground(dec, 26, 15), 14);
}

// The red days beyond Sundays, on weekdays where only the holiday rule makes them red.
TEST(MonthDisplay, HolidayColours) {
  const struct {
    int day, month, year;
    int colour;
    const char* label;
  } cases[] = {
      {6, 12, 1916, 14, "6 December 1916, a Wednesday, before the holiday existed"},
      {6, 12, 1917, 4, "6 December 1917, a Thursday"},
      {6, 12, 1987, 4, "6 December 1987, a Sunday"},
      {6, 12, 3998, 4, "6 December 3998"},
      {1, 1, 1990, 4, "1 January 1990, a Monday"},
      {1, 5, 1991, 4, "1 May 1991, a Wednesday"},
      {25, 12, 1000, 4, "25 December 1000"},
      {26, 12, 1916, 4, "26 December 1916"},
      {24, 12, 1987, 14, "24 December 1987, a Thursday"},
      {2, 1, 1990, 14, "2 January 1990"},
      {2, 5, 1991, 14, "2 May 1991"},
      {5, 12, 1917, 14, "5 December 1917"},
  };
  for (const auto& c : cases) {
    const TextScreen s = DrawMonth(c.day, c.month, c.year);
    const Place p = FindDay(s, c.day);
    ASSERT_NE(p.x, 0) << c.label;
    EXPECT_EQ(Foreground(s, p.x + 1, p.row), c.colour) << c.label;
    EXPECT_EQ(Foreground(s, p.x + 2, p.row), c.colour) << c.label << ": the asterisk";
  }
}

TEST(MonthDisplay, MarkedDay) {
  const TextScreen s31 = DrawMonth(31, 12, 1987);
  EXPECT_EQ(RowText(s31, kWindowTop + 12), "                    27   28   29   30   31*");
  const TextScreen s5 = DrawMonth(5, 12, 1987);
  EXPECT_EQ(RowText(s5, kWindowTop + 4), "                               1    2    3    4    5*");
  EXPECT_EQ(RowText(s5, kWindowTop + 10), "                    20   21   22   23   24   25   26");
}

TEST(MonthDisplay, HeaderClearsTheWindowOnly) {
  FakeVuosiko v;
  v.EnterWorkingWindow();
  CellAt(v.con.screen, 5, 5) = Cell{'x', 0x0E};    // above the window
  CellAt(v.con.screen, 5, 24) = Cell{'y', 0x0E};   // inside it
  CellAt(v.con.screen, 5, 25) = Cell{'z', 0x0E};   // below it
  MonthHeader(v.con, 7, 2024);
  EXPECT_EQ(CellAt(v.con.screen, 5, 5).ch, 'x');
  EXPECT_EQ(CellAt(v.con.screen, 5, 24).ch, ' ');
  EXPECT_EQ(CellAt(v.con.screen, 5, 25).ch, 'z');
  EXPECT_EQ(RowText(v.con.screen, kWindowTop), "                             " + Cp437("Heinäkuu 2024"));
  EXPECT_EQ(WhereX(v.con.screen), 1);
  EXPECT_EQ(WhereY(v.con.screen), 4);
}

TEST(MonthDisplay, TodayComesFromTheClock) {
  FakeVuosiko v(kMicrosPerDay + At(23, 0, 0), {1999, 12, 31});
  const CalendarDate d = Today(v.con);
  EXPECT_EQ(d.year, 2000);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
}

}  // namespace
}  // namespace vuosiko
