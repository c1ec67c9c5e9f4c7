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

// Appends cp437 text as the terminal wants it: UTF-8 when utf8, raw bytes otherwise.
void AppendForTerminal(std::string& out, std::string_view cp437, bool utf8);
std::string ForTerminal(std::string_view cp437, bool utf8);
