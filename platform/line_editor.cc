#include "platform/line_editor.h"

#include <vector>

#include "platform/keyboard.h"

namespace {

// Where each typed character stands on the screen, so that Backspace and Esc
// can blank it again even after the echo wrapped or scrolled the window.
struct Echo {
  int x, y;
};

// The characters a line takes: code page 437 letters and signs, not control codes.
bool Printable(int key) { return (key >= 32 && key < 127) || (key >= 128 && key < 256); }

void Erase(TextScreen& s, const Echo& at) {
  if (at.y < s.windowTop) {  // scrolled out of the window: nothing left to blank
    s.cursorX = s.windowLeft;
    s.cursorY = s.windowTop;
    return;
  }
  CellAt(s, at.x, at.y) = Cell{' ', s.attr};
  s.cursorX = at.x;
  s.cursorY = at.y;
}

}  // namespace

std::string ReadLine(Console& con, size_t maxChars) {
  TextScreen& s = con.screen;
  std::string line;
  std::vector<Echo> echoes;  // one per character of line
  for (;;) {
    const int key = con.ReadKey();
    if (key == kKeyEnter) {
      con.Write("\r\n");
      return line;
    }
    if (key == kKeyBackspace || key == kKeyEsc) {
      const size_t keep = key == kKeyEsc ? 0 : (line.empty() ? 0 : line.size() - 1);
      while (line.size() > keep) {
        Erase(s, echoes.back());
        echoes.pop_back();
        line.pop_back();
      }
      continue;
    }
    if (!Printable(key) || line.size() >= maxChars) continue;
    const Echo at{s.cursorX, s.cursorY};
    const bool scrolls = at.x == s.windowRight && at.y == s.windowBottom;
    line += static_cast<char>(key);
    echoes.push_back(at);
    WriteText(s, line.substr(line.size() - 1));
    if (scrolls)
      for (Echo& e : echoes) --e.y;
  }
}
