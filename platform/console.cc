#include "platform/console.h"

void EnterTextMode(Console& con, bool alternateScreen) {
  con.terminal.EnterScreen(alternateScreen);
  ResetTextMode(con.screen);
  con.onScreen = true;
  Present(con);
}

void Write(Console& con, std::string_view cp437) {
  if (con.onScreen)
    WriteText(con.screen, cp437);
  else
    con.terminal.WriteStream(cp437, con.screen.attr);
}

void WriteLn(Console& con, std::string_view cp437) {
  Write(con, cp437);
  Write(con, kLineEnd);
}

void Present(Console& con) {
  if (!con.onScreen) return;
  con.terminal.Show(con.screen);
  con.screen.pendingBells = 0;
}

bool KeyPressed(Console& con) {
  Present(con);
  return con.keys.KeyPressed();
}

int ReadKey(Console& con) {
  Present(con);
  return con.keys.ReadKey();
}

bool WaitKey(Console& con, int64_t timeoutMicros) {
  Present(con);
  return con.keys.WaitKey(timeoutMicros);
}

void Delay(Console& con, unsigned ms) {
  Present(con);
  con.clock.Delay(ms);
}
