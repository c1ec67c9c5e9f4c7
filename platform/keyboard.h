// Keys, one at a time. A key is a code page 437 character (0 to 255; Enter is
// 13, Backspace 8, a lone Esc 27) or, from kKeySpecial on, a key that has no
// character: an arrow, a function key or any other escape sequence.
#pragma once

#include <cstdint>

inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeySpecial = 256;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True when a key is waiting. Never blocks.
  virtual bool KeyPressed() = 0;
  // The next key; sleeps until one comes.
  virtual int ReadKey() = 0;
  // Sleeps until a key is waiting or timeoutMicros have passed; true when a key is waiting.
  virtual bool WaitKey(int64_t timeoutMicros) = 0;
  // Sleeps timeoutMicros, taking in the keys typed meanwhile, which wait for
  // KeyPressed and ReadKey; for a sleep that keys must not cut short.
  virtual void Listen(int64_t timeoutMicros) = 0;
  // Drops every key typed ahead and not yet read.
  virtual void Flush() = 0;
};
