// Reading a TextScreen back in tests.
#pragma once

#include <string>

#include "platform/text_screen.h"

// The characters of screen row y, trailing blanks dropped.
inline std::string RowText(const TextScreen& s, int y) {
  std::string row;
  for (int x = 1; x <= TextScreen::kWidth; ++x) row += static_cast<char>(CellAt(s, x, y).ch);
  return row.erase(row.find_last_not_of(' ') + 1);
}
