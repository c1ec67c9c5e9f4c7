#include "sheet/sheet_drawing.h"

#include <string>

#include "common/calendar.h"

namespace {

constexpr std::string_view kEnglishMonths[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// "\x84" is the code page 437 "ä".
constexpr std::string_view kFinnishMonths[12] = {
    "Tammikuu", "Helmikuu", "Maaliskuu", "Huhtikuu", "Toukokuu", "Kes\x84kuu",
    "Hein\x84kuu", "Elokuu", "Syyskuu", "Lokakuu", "Marraskuu", "Joulukuu"};

constexpr std::string_view kEnglishWeekdays = "SunMonTueWedThuFriSat";
constexpr std::string_view kFinnishWeekdays = "SuMaTiKeToPeLa";

// The line characters of one drawing style.
struct LineSet {
  char bar, stroke;
  char topLeft, topJunction, topRight;
  char leftJunction, crossing, rightJunction;
  char bottomLeft, bottomJunction, bottomRight;
};

constexpr LineSet kEightBit = {'\xB3', '\xC4', '\xDA', '\xC2', '\xBF', '\xC3',
                               '\xC5', '\xB4', '\xC0', '\xC1', '\xD9'};
constexpr LineSet kSevenBit = {'!', '-', '+', '+', '+', '+', '+', '+', '+', '+', '+'};

const LineSet& Lines(const SheetSettings& s) { return s.eightBit ? kEightBit : kSevenBit; }

void WriteBlanks(TextOut& out, int count) {
  static const std::string kBlanks(256, ' ');
  while (count > 0) {
    const int n = count < 256 ? count : 256;
    out.Write(std::string_view(kBlanks).substr(0, static_cast<size_t>(n)));
    count -= n;
  }
}

void WriteChar(TextOut& out, char c) { out.Write(std::string_view(&c, 1)); }

}  // namespace

SheetMonth SheetMonthOf(int month, int year) {
  SheetMonth m;
  m.days = cal::DaysInMonth(month, year);
  m.firstWeekday = cal::Weekday(1, month, year);
  m.lastOnSaturday = cal::Weekday(m.days, month, year) == 6;
  return m;
}

std::string SheetMonthName(int month, bool finnish) {
  const auto& names = finnish ? kFinnishMonths : kEnglishMonths;
  return std::string(names[month - 1]);
}

std::string SheetWeekdayName(int weekday, bool finnish) {
  const size_t len = finnish ? 2 : 3;
  const std::string_view table = finnish ? kFinnishWeekdays : kEnglishWeekdays;
  return std::string(table.substr(len * static_cast<size_t>(weekday), len));
}

void WriteTitle(TextOut& out, const SheetSettings& s) {
  WriteLine(out);
  const std::string year = std::to_string(s.year);
  const int indent = 7 * s.dayWidth / 2 - static_cast<int>(year.size()) - 1;
  WriteBlanks(out, indent);
  WriteLine(out, SheetMonthName(s.month, s.finnish) + " " + year);
}

void WriteRule(TextOut& out, const SheetSettings& s, char kind) {
  const LineSet& l = Lines(s);
  char first = '+', inner = '+', last = '+';
  switch (kind) {
    case kRuleTop: first = l.topLeft, inner = l.topJunction, last = l.topRight; break;
    case kRuleBetween: first = l.leftJunction, inner = l.crossing, last = l.rightJunction; break;
    case kRuleBottom: first = l.bottomLeft, inner = l.bottomJunction, last = l.bottomRight; break;
    default: break;
  }
  // The whole rule is one piece: 7 junctions with their strokes, the closing character.
  std::string line(kLineEnd);
  for (int col = 0; col < 7; ++col) {
    line += col == 0 ? first : inner;
    line.append(static_cast<size_t>(s.dayWidth - 1), l.stroke);
  }
  line += last;
  line += kLineEnd;
  out.Write(line);
}

void WriteBlankRow(TextOut& out, const SheetSettings& s) {
  out.Write(kLineEnd);
  for (int col = 0; col < 7; ++col) WriteEmptyCell(out, s);
  WriteChar(out, Lines(s).bar);
}

void WriteEmptyCell(TextOut& out, const SheetSettings& s) {
  WriteChar(out, Lines(s).bar);
  WriteBlanks(out, s.dayWidth - 1);
}

void WriteCell(TextOut& out, const SheetSettings& s, std::string_view text) {
  out.Write(text);
  WriteBlanks(out, s.dayWidth - static_cast<int>(text.size()));
}

void WriteGrid(TextOut& out, const SheetSettings& s) {
  const SheetMonth m = SheetMonthOf(s.month, s.year);
  const char bar = Lines(s).bar;
  const char between = s.eightBit ? kRuleBetween : kRuleSevenBit;
  const char bottom = s.eightBit ? kRuleBottom : kRuleSevenBit;

  WriteRule(out, s, s.eightBit ? kRuleTop : kRuleSevenBit);
  int col = m.firstWeekday;
  for (int i = 0; i < col; ++i) WriteEmptyCell(out, s);
  for (int day = 1; day <= m.days; ++day) {
    std::string text(1, bar);
    text += SheetWeekdayName(col, s.finnish) + " " + std::to_string(day);
    if (col == 6) {
      if (static_cast<int>(text.size()) < s.dayWidth) text.append(s.dayWidth - text.size(), ' ');
      text += bar;
    }
    WriteCell(out, s, text);
    col = col == 6 ? 0 : col + 1;
    if (col == 0) {
      for (int i = 0; i < s.blankLines; ++i) WriteBlankRow(out, s);
      WriteRule(out, s, m.lastOnSaturday && day == m.days ? bottom : between);
    }
  }
  if (m.lastOnSaturday) return;
  for (; col <= 6; ++col) WriteEmptyCell(out, s);
  WriteChar(out, bar);
  for (int i = 0; i < s.blankLines; ++i) WriteBlankRow(out, s);
  WriteRule(out, s, bottom);
}
