#include "platform/console.h"

#include <algorithm>

#include "common/console_routines.h"

void Console::Enter(bool alternateScreen) {
  terminal_.EnterScreen(alternateScreen);
  ResetTextMode(screen);
  onScreen_ = true;
  presentedValid_ = false;
  Present();
}

void Console::Leave() {
  terminal_.LeaveScreen();
  onScreen_ = false;
}

void Console::Write(std::string_view cp437) {
  if (!onScreen_) {
    terminal_.WriteStream(cp437, screen.attr);
    return;
  }
  pendingBells_ += static_cast<int>(std::count(cp437.begin(), cp437.end(), '\a'));
  WriteText(screen, cp437);
}

void Console::WriteLn(std::string_view cp437) {
  Write(cp437);
  Write(kLineEnd);
}

void Console::Beep() {
  ConsoleOut out(*this);
  ::Beep(out);
}

void Console::Present() {
  if (!onScreen_) return;
  // Only the cells touched since the last call are compared, here and by the terminal.
  if (presentedValid_ && pendingBells_ == 0 && SameLook(screen, presented_)) {
    ClearTouched(screen);
    return;
  }
  terminal_.Show(screen, pendingBells_);
  pendingBells_ = 0;
  presented_ = screen;
  presentedValid_ = true;
  ClearTouched(screen);
}

bool KeyPressed(Console& con) {
  con.Present();
  return con.keys.KeyPressed();
}

int ReadKey(Console& con) {
  con.Present();
  return con.keys.ReadKey();
}

bool WaitKey(Console& con, int64_t timeoutMicros) {
  // The timeout counts from the call: the drawing takes part of it, so that
  // a wait for a moment of the clock still ends at that moment.
  const int64_t start = con.clock.Micros();
  con.Present();
  const int64_t spent = con.clock.Micros() - start;  // a clock set back gives none
  if (timeoutMicros > 0 && spent > 0) timeoutMicros = std::max<int64_t>(0, timeoutMicros - spent);
  return con.keys.WaitKey(timeoutMicros);
}

void Delay(Console& con, unsigned ms) {
  con.Present();
  con.clock.Delay(ms);
}
