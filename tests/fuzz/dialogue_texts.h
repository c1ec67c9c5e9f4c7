// What the perpetual calendar's fuzz targets hold its dialogue to, without
// working the dialogue out a second time: its fixed texts, the lines that
// plain typing makes, and what the keyboard shows of the lines it read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Code page 437 texts of the dialogue.
inline constexpr std::string_view kDatePrompt = "ANNA P\x8EIV\x8EM\x8E\x8ER\x8E: PPKKVV(VV)? ";

// One of the date line's messages: the length, the digits, no such month, the
// upper and lower limits, or the days of the month (28 to 31).
bool IsDateMessage(std::string_view message);

// The keys the program is sure to end with, whether they come while it asks
// for a date or while it asks to go again: a valid date, then no.
std::vector<int> DialogueEnding();

// The lines that keys typed without editing make: split at each Enter, keys
// without a character dropped, each line its first maxChars characters; keys
// after the last Enter make no line. None when a Backspace or Esc is typed.
std::optional<std::vector<std::string>> PlainLines(const std::vector<int>& keys, size_t maxChars);

// Keys a reader took, all its lines ended by Enter: the number of lines, or
// -1 when its last key read is not an Enter (it read past its last line).
int LinesRead(const std::vector<int>& keys, size_t keysRead);

}  // namespace fuzz
