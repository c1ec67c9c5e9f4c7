// The programs' texts are code page 437. A UTF-8 terminal gets every code from
// 128 to 255 as its Unicode character; any other terminal gets the bytes as
// they are. Codes 0 to 127 always go out unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

char32_t Cp437ToUnicode(uint8_t code);

// The code page 437 code of a Unicode character, or -1 when it has none.
int UnicodeToCp437(char32_t ch);

void AppendUtf8(std::string& out, char32_t ch);

// Text from the system, such as a command-line parameter, in code page 437:
// from a UTF-8 locale each character becomes its code, or kNoCp437Code when
// code page 437 lacks it or the bytes are no UTF-8; otherwise the bytes stay
// as they are.
std::string Cp437FromSystem(std::string_view text, bool utf8);

// The square that stands in for a character code page 437 lacks: no sign of
// the programs' command lines, such as "?" for help, can come out of one.
inline constexpr char kNoCp437Code = '\xFE';

// Appends cp437 text as the terminal wants it: UTF-8 when utf8, raw bytes otherwise.
void AppendForTerminal(std::string& out, std::string_view cp437, bool utf8);
std::string ForTerminal(std::string_view cp437, bool utf8);
