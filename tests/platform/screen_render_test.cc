#include "platform/screen_render.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "tests/support/emulated_terminal.h"

namespace {

// Every code, in changing colours: the worst case for a full draw.
TextScreen Patterned(unsigned seed) {
  TextScreen s;
  ResetTextMode(s);
  std::mt19937 random(seed);
  for (Cell& c : s.cells) c = Cell{static_cast<uint8_t>(random() % 256), static_cast<uint8_t>(random() % 128)};
  s.cursorX = 1 + static_cast<int>(random() % 80);
  s.cursorY = 1 + static_cast<int>(random() % 25);
  return s;
}

// Compares what the emulator shows with the screen, cell by cell, within the emulator's size.
void ExpectShows(const EmulatedTerminal& term, const TextScreen& s, const std::string& label) {
  int wrong = 0;
  for (int y = 1; y <= std::min(term.Rows(), 25); ++y)
    for (int x = 1; x <= std::min(term.Columns(), 80); ++x) {
      const Cell& c = CellAt(s, x, y);
      if (term.CharAt(x, y) == CellGlyph(c.ch) && term.Attribute(x, y) == c.attr) continue;
      if (++wrong <= 5)
        ADD_FAILURE() << label << ": cell " << x << "," << y << " shows U+" << std::hex
                      << static_cast<uint32_t>(term.CharAt(x, y)) << " attr " << term.Attribute(x, y)
                      << ", want U+" << static_cast<uint32_t>(CellGlyph(c.ch)) << " attr " << int{c.attr};
    }
  EXPECT_EQ(term.CursorX(), std::min(s.cursorX, term.Columns())) << label;
  EXPECT_EQ(term.CursorY(), std::min(s.cursorY, term.Rows())) << label;
}

TEST(ScreenRender, PaletteToTerminalColours) {
  const int fg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(ForegroundSgr(c), fg[c]) << c;
  EXPECT_EQ(ColourParameters(0x4E), "93;41");  // yellow on red
  EXPECT_EQ(ColourParameters(0x07), "37;40");
  EXPECT_EQ(ColourParameters(0xF1), "34;47");  // the blink bit is not a colour
}

TEST(ScreenRender, FullDrawShowsEveryCell) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    const TextScreen s = Patterned(seed);
    EmulatedTerminal term;
    term.Feed("junk left by the shell\x1B[31;44m\x1B[5;5Hmore junk");
    term.Feed(RenderAll(s, true, {}));
    ExpectShows(term, s, "seed " + std::to_string(seed));
  }
}

// The block and double-line characters the programs draw, as UTF-8.
TEST(ScreenRender, Utf8Characters) {
  TextScreen s;
  ResetTextMode(s);
  WriteText(s, "\xDB\xCD\x84\x01 \x7F");
  const std::string bytes = RenderAll(s, true, {});
  EXPECT_NE(bytes.find("\u2588\u2550\u00E4\u263A \u2302"), std::string::npos);
  EmulatedTerminal term;
  term.Feed(bytes);
  EXPECT_EQ(term.RowText(1), "\u2588\u2550\u00E4\u263A \u2302");
}

// Without UTF-8 the codes go out as bytes, apart from the control codes,
// which would move the terminal's cursor: the layout must survive them.
TEST(ScreenRender, RawBytesWithoutUtf8) {
  TextScreen s;
  ResetTextMode(s);
  for (int c = 0; c < 256; ++c) CellAt(s, 1 + c % 64, 1 + c / 64) = Cell{static_cast<uint8_t>(c), 0x07};
  CellAt(s, 80, 4).ch = 'E';  // the end of the row stays in place
  const std::string bytes = RenderAll(s, false, {});
  EXPECT_NE(bytes.find("\xDA\xDB\xDC"), std::string::npos);
  EmulatedTerminal term(25, 80, false);
  term.Feed(bytes);
  for (int c = 0; c < 256; ++c) {
    const bool control = c < 32 || (c >= 127 && c < 160);
    // The emulator shows bytes from 160 on through its ASCII set: c - 128.
    const char32_t want = c == 0 || c == 255 ? U' ' : control ? U'?' : static_cast<char32_t>(c < 128 ? c : c - 128);
    EXPECT_EQ(term.CharAt(1 + c % 64, 1 + c / 64), want) << "code " << c;
  }
  EXPECT_EQ(term.CharAt(80, 4), U'E');
}

// Updates between screens: the terminal ends up showing the new screen, and
// cells that did not change to the eye were not written at all (the emulator
// starts from a third screen, so any write to them would show). The test
// makes each change one it knows to be visible (another character; other
// colours of a letter; a blank on another background) or not (only the foreground of a blank: a space, code 0
// or code 255, on the same background).
TEST(ScreenRender, UpdatesWriteOnlyChangedCells) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    TextScreen before = Patterned(100 + round);
    TextScreen after = before;
    std::vector<bool> unseen(before.cells.size(), true);  // nothing changed that the eye could see
    const int changes = round < 10 ? 1 + round : 300;
    for (int n = 0; n < changes; ++n) {
      const size_t i = random() % before.cells.size();
      Cell& was = before.cells[i];
      Cell& is = after.cells[i];
      const auto colour = [&] { return static_cast<uint8_t>(random() % 128); };
      static constexpr uint8_t kBlanks[] = {' ', 0, 255};
      switch (random() % 4) {
        case 0:  // another character
          is.ch = was.ch == 'A' ? 'B' : 'A';
          unseen[i] = false;
          break;
        case 1:  // other colours of a letter
          was.ch = is.ch = 'X';
          was.attr = colour();
          do is.attr = colour(); while (is.attr == was.attr);
          unseen[i] = false;
          break;
        case 2:  // a blank on another background
          was = Cell{kBlanks[random() % 3], colour()};
          do is = Cell{kBlanks[random() % 3], colour()}; while ((is.attr & 0x70) == (was.attr & 0x70));
          unseen[i] = false;
          break;
        default: {  // a blank's foreground only
          const uint8_t background = was.attr & 0x70;
          was = Cell{kBlanks[random() % 3], static_cast<uint8_t>(background | (random() % 16))};
          is = Cell{kBlanks[random() % 3], static_cast<uint8_t>(background | (random() % 16))};
          unseen[i] = true;
        }
      }
    }
    after.cursorX = 1 + static_cast<int>(random() % 80);
    TextScreen sentinel = before;
    TextScreen expected = after;
    for (size_t i = 0; i < before.cells.size(); ++i)
      if (unseen[i]) sentinel.cells[i] = expected.cells[i] = Cell{'#', 0x5A};
    EmulatedTerminal term;
    term.Feed(RenderAll(sentinel, true, {}));
    term.Feed(RenderChanges(before, after, true, {}));
    ExpectShows(term, expected, "round " + std::to_string(round));
  }
}

int CountColourChanges(const std::string& bytes) {
  int n = 0;
  for (size_t at = bytes.find("\x1B["); at != std::string::npos; at = bytes.find("\x1B[", at + 2)) {
    const size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'm') ++n;
  }
  return n;
}

// A colour is sent only where it differs from the cell written before.
TEST(ScreenRender, ColourOnlyWhereItChanges) {
  TextScreen s;
  ResetTextMode(s);
  EXPECT_EQ(CountColourChanges(RenderAll(s, true, {})), 2);  // the reset, then light grey on black once
  TextScreen next = s;
  SetTextColor(next, 14);
  GotoXY(next, 10, 9);
  WriteText(next, "yellow");
  GotoXY(next, 10, 12);
  WriteText(next, "still");
  SetTextColor(next, 12);
  WriteText(next, "red");
  const std::string bytes = RenderChanges(s, next, true, {});
  EXPECT_EQ(CountColourChanges(bytes), 2) << bytes;
  EXPECT_NE(bytes.find("\x1B[0;93;40myellow"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("still\x1B[91mred"), std::string::npos) << bytes;
}

TEST(ScreenRender, NothingChangedNothingSent) {
  const TextScreen s = Patterned(5);
  EXPECT_EQ(RenderChanges(s, s, true, {}), "");
  TextScreen moved = s;
  moved.cursorX = s.cursorX % 80 + 1;
  EXPECT_EQ(RenderChanges(s, moved, true, {}), "\x1B[" + std::to_string(moved.cursorY) + ";" +
                                                   std::to_string(moved.cursorX) + "H");
}

// One big digit of the timer replaced: a few hundred bytes, not a screen.
TEST(ScreenRender, SmallChangeSmallUpdate) {
  TextScreen s;
  ResetTextMode(s);
  TextScreen next = s;
  SetTextColor(next, 14);
  for (int y = 9; y <= 15; ++y) {
    GotoXY(next, 64, y);
    WriteText(next, "\xDB\xDB   \xDB");
  }
  const std::string bytes = RenderChanges(s, next, true, {});
  EXPECT_LT(bytes.size(), 7u * (8 + 4 + 9) + 20) << bytes;  // per row: a move, a skip, three blocks
}

// On a smaller terminal the top left shows, nothing wraps or scrolls; on a
// larger one the rest stays blank.
TEST(ScreenRender, ClippedToTheTerminal) {
  const TextScreen s = Patterned(9);
  for (const TerminalSize size : {TerminalSize{60, 20}, TerminalSize{80, 24}, TerminalSize{79, 25},
                                  TerminalSize{100, 30}, TerminalSize{1, 1}}) {
    const std::string label = std::to_string(size.columns) + "x" + std::to_string(size.rows);
    EmulatedTerminal term(size.rows, size.columns);
    term.Feed(RenderAll(s, true, size));
    ExpectShows(term, s, label + " full");
    const TextScreen next = Patterned(10);
    term.Feed(RenderChanges(s, next, true, size));
    ExpectShows(term, next, label + " update");
    if (size.columns > 80) {
      EXPECT_EQ(term.CharAt(81, 1), U' ') << label;
    }
    if (size.rows > 25) {
      EXPECT_EQ(term.RowText(26), "") << label;
    }
  }
}

// Stream text before the screen is taken over: the foreground colour, line
// ends as usual, and the terminal's own colours back afterwards.
TEST(ScreenRender, StreamText) {
  EmulatedTerminal term;
  term.Feed("$ ");
  term.Feed(RenderStreamText("Usage:\r\nK\x84ytt\x94\a", 0x0A, true));
  term.Feed("x");
  EXPECT_EQ(term.RowText(1), "$ Usage:");
  EXPECT_EQ(term.RowText(2), "K\u00E4ytt\u00F6x");
  EXPECT_EQ(term.Foreground(3, 1), 10);
  EXPECT_EQ(term.Background(3, 1), -1);  // the terminal's own background
  EXPECT_EQ(term.Foreground(7, 2), -1);  // reset after the text
  EXPECT_EQ(term.Bells(), 1);
}

// The alternate screen gives the user's screen and cursor back exactly.
TEST(ScreenRender, AlternateScreenInAndOut) {
  EmulatedTerminal term;
  term.Feed("user line 1\r\n\x1B[32muser\x1B[0m line 2\x1B[1;6H");
  const std::string before = term.ScreenText();
  term.Feed(kEnterAlternateScreen);
  EXPECT_TRUE(term.OnAlternateScreen());
  const TextScreen s = Patterned(3);
  term.Feed(RenderAll(s, true, {}));
  ExpectShows(term, s, "alternate");
  term.Feed(kLeaveAlternateScreen);
  EXPECT_FALSE(term.OnAlternateScreen());
  EXPECT_EQ(term.ScreenText(), before);
  EXPECT_EQ(term.Foreground(1, 2), 2);
  EXPECT_EQ(term.CursorX(), 6);
  EXPECT_EQ(term.CursorY(), 1);
}

}  // namespace
