#include "platform/screen_render.h"

#include <algorithm>
#include <vector>

#include "common/cp437.h"
#include "common/terminal_text.h"

namespace {

constexpr uint8_t kFullBlockCode = 219;

// A legacy set without the full block shows it as a blank in reverse video,
// so that the big digits still stand out.
bool BlockAsReverseBlank(uint8_t ch, const Charset& charset) {
  return ch == kFullBlockCode && !charset.utf8 && charset.byteOf[kFullBlockCode - 0x80] == 0;
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void MoveTo(std::string& out, int x, int y) {
  out += "\x1B[";
  AppendNumber(out, y);
  out += ';';
  AppendNumber(out, x);
  out += 'H';
}

// The terminal's cursor and pen while an update is written out.
struct Pen {
  int x = 0, y = 0;   // where the next character lands; 0 when not known
  int attr = -1;      // colours in force; -1 when not known
};

void SetColours(std::string& out, Pen& pen, uint8_t attr) {
  if (pen.attr == attr) return;
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  out += "\x1B[";
  if (pen.attr < 0) {
    out += "0;" + ColourParameters(attr);  // also ends bold, underline and the like
  } else {
    const bool fgChanged = fg != (pen.attr & 0x0F), bgChanged = bg != ((pen.attr >> 4) & 0x07);
    if (fgChanged) AppendNumber(out, ForegroundSgr(fg));
    if (fgChanged && bgChanged) out += ';';
    if (bgChanged) AppendNumber(out, 40 + kAnsiOf[bg]);
  }
  out += 'm';
  pen.attr = attr;
}

void PutCell(std::string& out, Pen& pen, const Cell& c, int x, int y, const Charset& charset, TerminalSize size) {
  if (pen.x != x || pen.y != y) MoveTo(out, x, y);
  SetColours(out, pen, c.attr);
  if (BlockAsReverseBlank(c.ch, charset))
    out += "\x1B[7m \x1B[27m";
  else
    AppendCellChar(out, c.ch, charset);
  // At the terminal's last column the cursor waits to wrap: its place is not known.
  pen.x = x < size.columns ? x + 1 : 0;
  pen.y = y;
}

int Columns(TerminalSize size) { return std::min(TextScreen::kWidth, size.columns); }
int Rows(TerminalSize size) { return std::min(TextScreen::kHeight, size.rows); }

void PlaceCursor(std::string& out, const TextScreen& next, TerminalSize size) {
  MoveTo(out, std::clamp(next.cursorX, 1, std::max(1, size.columns)), std::clamp(next.cursorY, 1, std::max(1, size.rows)));
}

// Cells that show alike: the same character in the same colours, or blanks
// on the same background, whose foreground nobody can see.
bool LookAlike(const Cell& a, const Cell& b) {
  if (a == b) return true;
  const auto blank = [](uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; };
  return blank(a.ch) && blank(b.ch) && (a.attr & 0x70) == (b.attr & 0x70);
}

}  // namespace

std::string ColourParameters(uint8_t attr) {
  return std::to_string(ForegroundSgr(attr & 0x0F)) + ';' + std::to_string(40 + kAnsiOf[(attr >> 4) & 0x07]);
}

std::string RenderChanges(const TextScreen& shown, const TextScreen& next, const Charset& charset, TerminalSize size) {
  std::string out;
  Pen pen;
  for (int y = 1; y <= Rows(size); ++y) {
    for (int x = 1; x <= Columns(size); ++x) {
      const Cell& c = CellAt(next, x, y);
      if (LookAlike(c, CellAt(shown, x, y))) continue;
      if (pen.y == y && pen.x > 0 && pen.x < x) {  // skip the unchanged cells: shorter than a move
        out += "\x1B[";
        AppendNumber(out, x - pen.x);
        out += 'C';
        pen.x = x;
      }
      PutCell(out, pen, c, x, y, charset, size);
    }
  }
  if (!out.empty() || shown.cursorX != next.cursorX || shown.cursorY != next.cursorY) PlaceCursor(out, next, size);
  return out;
}

std::string RenderAll(const TextScreen& next, const Charset& charset, TerminalSize size) {
  std::string out = "\x1B[0m\x1B[2J";
  Pen pen;
  for (int y = 1; y <= Rows(size); ++y)
    for (int x = 1; x <= Columns(size); ++x) PutCell(out, pen, CellAt(next, x, y), x, y, charset, size);
  PlaceCursor(out, next, size);
  return out;
}

bool TooSmallForScreen(TerminalSize size) {
  return size.columns < TextScreen::kWidth || size.rows < TextScreen::kHeight;
}

std::string RenderSmallNotice(const TextScreen& screen, const Charset& charset, TerminalSize size) {
  const auto dimensions = [](int columns, int rows) { return std::to_string(columns) + " x " + std::to_string(rows); };
  std::vector<std::string> lines = {
      "Terminal too small",
      "needs " + dimensions(TextScreen::kWidth, TextScreen::kHeight) + ", has " + dimensions(size.columns, size.rows)};
  if (!screen.caption.empty()) lines.push_back(screen.caption);

  const int columns = std::max(1, size.columns), rows = std::max(1, size.rows);
  std::string out = "\x1B[0m\x1B[2J";
  const int top = std::max(1, (rows - static_cast<int>(lines.size())) / 2 + 1);
  for (int i = 0; i < static_cast<int>(lines.size()) && top + i <= rows; ++i) {
    const std::string line = lines[static_cast<size_t>(i)].substr(0, static_cast<size_t>(columns));
    MoveTo(out, (columns - static_cast<int>(line.size())) / 2 + 1, top + i);
    AppendForTerminal(out, line, charset);
  }
  return out;
}
