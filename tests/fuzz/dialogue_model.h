// The perpetual calendar's dialogue as its texts describe it: which typed date
// lines it takes, with which message it refuses the others, and which answers
// end its yes/no question. The fuzz targets hold the program to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace fuzz {

// Code page 437 texts of the dialogue.
inline constexpr std::string_view kDatePrompt = "ANNA P\x8EIV\x8EM\x8E\x8ER\x8E: PPKKVV(VV)? ";
inline constexpr std::string_view kExample = "kirjoita esimerkiksi 241287 tai 24121987 tai 100888";

// The message for a typed date line (cut to 79 characters), or "" when it is
// a date: then date holds it.
std::string DateLineMessage(std::string_view line, CalendarDate& date);

// The answer a line gives to a yes/no question: 'K', 'E', or 0 when it is refused.
char Answer(std::string_view line, char defaultKey);

// The keys the program is sure to end with, whether they come while it asks
// for a date or while it asks to go again: a valid date, then no.
std::vector<int> DialogueEnding();

}  // namespace fuzz
