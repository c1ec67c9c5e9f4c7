// The sheet printer's command line: switches, month and year, usage and help.
// The readers change nothing but the settings: a bad switch, number, month or
// year comes back as the ending to report on the console, with a beep, before
// the program ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text_out.h"
#include "sheet/sheet_settings.h"

struct CalendarDate;

// Why the command line ends the program, with what its report needs.
struct SheetEnding {
  enum class Kind {
    None,        // no end: the settings hold
    BadSwitch,   // "Invalid switch " and text, a caret at caret unless 0, the usage
    OutOfRange,  // message and the hint to ask for help
    BadNumber,   // text and a caret at caret, "ERROR IN INTEGER VALUE"
    BadValue,    // text echoed and message
  };
  Kind kind = Kind::None;
  std::string text;
  std::string message;
  int caret = 0;  // 1-based column
  bool Ends() const { return kind != Kind::None; }
};

// Writes the ending's report, with its beep.
void WriteEnding(TextOut& console, const SheetEnding& ending);

// Sets helpWanted, eightBit, finnish, dayWidth and blankLines from the
// parameters that begin with "/"; the width is checked before the blank lines.
[[nodiscard]] SheetEnding ParseSheetSwitches(const std::vector<std::string>& params, SheetSettings& s);

// monthText and yearText: the first two parameters that do not begin with "/".
void SplitParameters(const std::vector<std::string>& params, SheetSettings& s);

struct SheetInteger {
  int value = 0;
  SheetEnding ending;
};

// The whole text as a 16-bit signed number.
SheetInteger ParseInteger(std::string_view text);

// month and year from monthText and yearText; today fills in what is missing.
[[nodiscard]] SheetEnding ParseMonthYear(SheetSettings& s, const CalendarDate& today);

void WriteUsage(TextOut& console);

// The usage lines, an empty line and seven lines about the program.
void WriteHelp(TextOut& console);
