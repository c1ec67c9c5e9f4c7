// What a full-screen program works with: its text screen and the terminal,
// keyboard, clock and speaker behind it. Before the program takes over the
// screen, text goes to the terminal as a stream; after, into the screen, which
// reaches the terminal whenever the program looks at the keyboard or waits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text_out.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"

struct Console {
  Console(Terminal& t, Keyboard& k, Clock& c, Speaker& s) : terminal(t), keys(k), clock(c), speaker(s) {}

  TextScreen screen;
  Terminal& terminal;
  Keyboard& keys;
  Clock& clock;
  Speaker& speaker;
  bool onScreen = false;  // true once the program has taken over the screen
};

// Takes over the screen in the 80 x 25 colour text mode (cleared, light grey on black).
void EnterTextMode(Console& con, bool alternateScreen);

// Writes code page 437 text: into the screen once it is taken over, else to the terminal as a stream.
void Write(Console& con, std::string_view cp437);
void WriteLn(Console& con, std::string_view cp437 = {});

// Sends what changed on the screen to the terminal.
void Present(Console& con);

// The keyboard and the clock's waits; each presents the screen first.
bool KeyPressed(Console& con);
int ReadKey(Console& con);
bool WaitKey(Console& con, int64_t timeoutMicros);
void Delay(Console& con, unsigned ms);

// The console's text channel, for the shared routines that write to a TextOut.
class ConsoleOut : public TextOut {
 public:
  explicit ConsoleOut(Console& con) : con_(con) {}
  void Write(std::string_view cp437) override { ::Write(con_, cp437); }

 private:
  Console& con_;
};
