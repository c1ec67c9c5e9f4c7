// Where console text goes: a channel that takes code page 437 text. Line ends
// are written by the caller as "\r\n".
#pragma once

#include <string_view>

class TextOut {
 public:
  virtual ~TextOut() = default;
  virtual void Write(std::string_view cp437) = 0;
};

inline constexpr std::string_view kLineEnd = "\r\n";

inline void WriteLine(TextOut& out, std::string_view text = {}) {
  out.Write(text);
  out.Write(kLineEnd);
}

// The warning beep: the bell character, no line end.
inline void Beep(TextOut& out) { out.Write("\a"); }
