#include "platform/screen_render.h"

#include <algorithm>
#include <vector>

#include "common/cp437.h"

namespace {

constexpr uint8_t kFullBlockCode = 219;

// The palette's order (black, blue, green, cyan, red, magenta, brown, grey) in
// the terminal's colour numbers (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The pictures the PC shows for the control codes 1 to 31 and for 127.
constexpr char32_t kControlGlyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// One cell's character as the terminal takes it. Bytes a terminal would take
// for control codes (C0 and DEL) cannot be shown and would move the cursor or
// worse, so in a legacy set they become '?' (the set itself never yields 128
// to 159). 255, a blank on the PC, is sent as one: some terminals take the
// byte for DEL.
void AppendCellChar(std::string& out, uint8_t ch, const Charset& charset) {
  if (charset.utf8) {
    AppendUtf8(out, CellGlyph(ch));
  } else if (ch == 0 || ch == 255) {
    out += ' ';
  } else {
    out += ch < 32 || ch == 127 ? '?' : LegacyByte(charset, ch);
  }
}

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

char32_t CellGlyph(uint8_t ch) {
  if (ch < 32) return kControlGlyphs[ch];
  return ch == 127 ? U'\u2302' : Cp437ToUnicode(ch);
}

int ForegroundSgr(int foreground) {
  return (foreground & 8 ? 90 : 30) + kAnsiOf[foreground & 7];
}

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

std::string RenderStreamText(std::string_view cp437, uint8_t attr, const Charset& charset) {
  // Light grey, the text mode's default, is the terminal's own default colour:
  // on a light background that reads better than a pale grey.
  const bool plain = (attr & 0x0F) == 0x07;
  std::string out = plain ? "" : "\x1B[" + std::to_string(ForegroundSgr(attr & 0x0F)) + "m";
  out.reserve(out.size() + cp437.size() + 8);
  for (size_t i = 0; i < cp437.size();) {
    // Runs of printable ASCII, most of any text, go out as they are.
    size_t run = i;
    while (run < cp437.size() && cp437[run] >= 0x20 && cp437[run] < 0x7F) ++run;
    out.append(cp437.substr(i, run - i));
    if (run == cp437.size()) break;
    const auto ch = static_cast<uint8_t>(cp437[run]);
    if (ch == '\r' || ch == '\n' || ch == '\a' || ch == '\b' || ch == '\t')
      out += static_cast<char>(ch);
    else
      AppendCellChar(out, ch, charset);
    i = run + 1;
  }
  return plain ? out : out + "\x1B[0m";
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
