#include "timer/big_display.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/support/timer_rig.h"
#include "timer/big_font.h"

namespace {

using Rows = std::array<uint8_t, 8>;

Rows GlyphOf(uint8_t ch) {
  Rows r{};
  for (int i = 0; i < 8; ++i) r[static_cast<size_t>(i)] = GlyphRow(ch, i);
  return r;
}

int LitCells(const TextScreen& s) {
  int n = 0;
  for (const Cell& c : s.cells) n += c.ch == kFullBlock && (c.attr & 0x0F) != 0;
  return n;
}

// The screen as a picture of lit dots ('#') and the rest ('.'), row by row.
std::vector<std::string> Picture(const TextScreen& s, int columns, int rows) {
  std::vector<std::string> picture;
  for (int y = 1; y <= rows; ++y) {
    std::string line;
    for (int x = 1; x <= columns; ++x) line += CellAt(s, x, y).ch == kFullBlock ? '#' : '.';
    picture.push_back(line);
  }
  return picture;
}

// The digits and the colon are the display's own shapes and must be exact:
// drawn side by side, the screen shows these pictures.
TEST(BigFont, DisplayGlyphsAreExact) {
  const struct {
    const char* text;
    std::vector<std::string> picture;
  } cases[] = {
      {"012345",
       {
           ".#####....##.....####....####......###..######..",
           "##...##..###....##..##..##..##....####..##......",
           "##..###...##........##......##...##.##..#####...",
           "##.####...##......###.....###...##..##......##..",
           "####.##...##.....##.........##..#######.....##..",
           "###..##...##....##..##..##..##......##..##..##..",
           ".#####..######..######...####......####..####...",
           "................................................",
       }},
      {"6789:",
       {
           "..###...######...####....####...........",
           ".##.....##..##..##..##..##..##....##....",
           "##..........##..##..##..##..##....##....",
           "#####......##....####....#####..........",
           "##..##....##....##..##......##..........",
           "##..##....##....##..##.....##.....##....",
           ".####.....##.....####....###......##....",
           "........................................",
       }},
  };
  for (const auto& c : cases) {
    TextScreen s;
    ResetTextMode(s);
    SetColours(s, 14, 0);
    DrawBigText(s, 1, 1, c.text);
    EXPECT_EQ(Picture(s, static_cast<int>(c.picture[0].size()), 8), c.picture) << c.text;
  }
}

// The rest of the table holds the PC's shapes: spot checks of codes whose
// shapes come from each source of the table.
TEST(BigFont, OtherCodesHoldThePcShapes) {
  EXPECT_EQ(BigFont.size(), 2048u);
  EXPECT_EQ(GlyphOf(0), Rows{}) << "code 0 is blank";
  EXPECT_EQ(GlyphOf(255), Rows{}) << "code 255 is blank";
  EXPECT_EQ(GlyphOf(' '), Rows{});
  EXPECT_EQ(GlyphOf(219), Rows({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})) << "full block";
  EXPECT_EQ(GlyphOf(1), Rows({0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E})) << "the face";
  EXPECT_EQ(GlyphOf(196), Rows({0, 0, 0, 0xFF, 0, 0, 0, 0})) << "horizontal line";
  EXPECT_EQ(GlyphOf(240), Rows({0x00, 0xFC, 0x00, 0xFC, 0x00, 0xFC, 0x00, 0x00})) << "identical to";
  // Every printable code from 33 up, and the accented letters, show something.
  for (int code = 33; code < 255; ++code) {
    if (code == 127) continue;
    EXPECT_NE(GlyphOf(static_cast<uint8_t>(code)), Rows{}) << "code " << code;
  }
}

TEST(BigDisplay, DrawBigCharDrawsOnlyWhenTheGlyphFits) {
  const struct {
    int column, row;
    bool drawn;
  } cases[] = {{1, 1, true}, {73, 18, true}, {74, 18, false}, {73, 19, false}, {0, 1, false}, {1, 0, false}, {-5, 3, false}};
  for (const auto& c : cases) {
    TextScreen s;
    ResetTextMode(s);
    SetColours(s, 14, 0);
    DrawBigChar(s, static_cast<int16_t>(c.column), static_cast<int16_t>(c.row), 219);
    EXPECT_EQ(LitCells(s), c.drawn ? 64 : 0) << "at " << c.column << "," << c.row;
    if (!c.drawn) continue;
    for (int y = c.row; y < c.row + 8; ++y)
      for (int x = c.column; x < c.column + 8; ++x)
        EXPECT_EQ(CellAt(s, x, y), (Cell{kFullBlock, 0x0E})) << "cell " << x << "," << y;
  }
}

// A block in the bottom-right corner must not scroll the screen.
TEST(BigDisplay, DrawingIntoTheLastCellDoesNotScroll) {
  TextScreen s;
  ResetTextMode(s);
  WriteText(s, "top line");
  SetColours(s, 10, 0);
  DrawBigChar(s, 73, 18, 219);
  EXPECT_EQ(CellAt(s, 1, 1).ch, 't');
  EXPECT_EQ(CellAt(s, 80, 25).ch, kFullBlock);
  EXPECT_EQ(CellAt(s, 80, 17).ch, ' ');
}

TEST(BigDisplay, CursorStandsAfterTheLastBlockWritten) {
  TextScreen s;
  ResetTextMode(s);
  DrawBigChar(s, 10, 5, '0');  // the last row written is row 7 of the glyph: 7C, leftmost dot at +1
  EXPECT_EQ(s.cursorX, 10 + 1 + 1);
  EXPECT_EQ(s.cursorY, 5 + 6);
}

// Only lit dots are written: glyphs drawn over each other show both; the
// replacement blacks out exactly the old digit first.
TEST(BigDisplay, ReplaceBigDigitLeavesOnlyTheNewDigit) {
  TextScreen s;
  ResetTextMode(s);
  SetColours(s, 14, 0);
  DrawBigChar(s, 8, 9, '0');
  DrawBigChar(s, 8, 9, '1');
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const bool dot = (GlyphRow('0', i) | GlyphRow('1', i)) & (0x80 >> j);
      EXPECT_EQ(CellAt(s, 8 + j, 9 + i).ch == kFullBlock, dot) << "union at " << j << "," << i;
    }

  TextScreen r;
  ResetTextMode(r);
  SetColours(r, 14, 0);
  DrawBigChar(r, 8, 9, '0');
  ReplaceBigDigit(r, 8, 0, 1);
  EXPECT_EQ(ReadBigTime(r).text, "1       ");
  EXPECT_EQ(ReadBigTime(r).colour, 14);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const Cell& c = CellAt(r, 8 + j, 9 + i);
      if (GlyphRow('0', i) & ~GlyphRow('1', i) & (0x80 >> j)) {
        EXPECT_EQ(c.attr, 0x00) << "erased dot at " << j << "," << i << " is black on black";
      }
    }
}

TEST(BigDisplay, DrawBigTextSkipsCharactersThatDoNotFit) {
  const struct {
    int column;
    std::string text;
    std::string shownFrom1;  // what reads back at columns 1, 9, ... 73
  } cases[] = {
      {1, "", "          "},
      {1, "0123456789", "0123456789"},
      {9, "0123456789", " 012345678"},
      {-7, "0123", "123       "},
  };
  for (const auto& c : cases) {
    TextScreen s;
    ResetTextMode(s);
    SetColours(s, 14, 0);
    DrawBigText(s, static_cast<int16_t>(c.column), 1, c.text);
    std::string shown;
    for (int column = 1; column <= 73; column += 8) shown += ReadBigChar(s, column, 1);
    EXPECT_EQ(shown, c.shownFrom1) << "text \"" << c.text << "\" at " << c.column;
  }
}

TEST(BigDisplay, BigTextColumn) {
  const struct {
    std::string text;
    int column;
  } columns[] = {{"12345678", 8}, {"123456789", 4}, {"1234567890", 1}, {std::string(40, 'x'), 1}, {"", 40}, {"1", 36}};
  for (const auto& c : columns) EXPECT_EQ(BigTextColumn(c.text), c.column) << c.text.size() << " characters";
  static_assert(kTimeColumn == 8);
}

TEST(BigDisplay, ShowBigTimeShowsTheLastTwoDigitsUnnormalised) {
  const struct {
    uint16_t h, m, s;
    std::string text;
  } cases[] = {{0, 60, 60, "00:60:60"}, {0, 5, 123, "00:05:23"}, {1, 0, 59, "01:00:59"}, {0, 0, 0, "00:00:00"}};
  for (const auto& c : cases) {
    TextScreen s;
    ResetTextMode(s);
    ShowBigTime(s, c.h, c.m, c.s, 14);
    EXPECT_EQ(ReadBigTime(s), (BigTimeReading{c.text, 14})) << c.h << " " << c.m << " " << c.s;
  }
}

// 00:00:00 is 232 lit cells, all within columns 8 to 71 and rows 9 to 16;
// drawn again in another colour it recolours every dot.
TEST(BigDisplay, FullZeroDisplay) {
  TextScreen s;
  ResetTextMode(s);
  EXPECT_EQ(BigTextColumn("12345678"), kTimeColumn) << "the display is centred";
  ShowBigTime(s, 0, 0, 0, 14);
  EXPECT_EQ(LitCells(s), 232);
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      if (x >= 8 && x <= 71 && y >= 9 && y <= 16) continue;
      EXPECT_EQ(CellAt(s, x, y).ch, ' ') << x << "," << y;
    }
  for (const int colour : {12, 10}) {
    ShowBigTime(s, 0, 0, 0, static_cast<uint8_t>(colour));
    EXPECT_EQ(ReadBigTime(s), (BigTimeReading{"00:00:00", colour}));
    EXPECT_EQ(LitCells(s), 232);
  }
}

}  // namespace
