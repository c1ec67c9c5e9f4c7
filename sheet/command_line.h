// The sheet printer's command line: switches, month and year, usage and help.
// A bad switch, number, month or year is reported on the console with a beep,
// and the program ends (ProgramExit with code 0).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text_out.h"
#include "sheet/sheet_settings.h"

struct CalendarDate;

// Sets helpWanted, eightBit, finnish, dayWidth and blankLines from the
// parameters that begin with "/"; the width is checked before the blank lines.
void ParseSheetSwitches(const std::vector<std::string>& params, SheetSettings& s, TextOut& console);

// monthText and yearText: the first two parameters that do not begin with "/".
void SplitParameters(const std::vector<std::string>& params, SheetSettings& s);

// The whole text as a 16-bit signed number.
int ParseInteger(std::string_view text, TextOut& console);

// month and year from monthText and yearText; today fills in what is missing.
void ParseMonthYear(SheetSettings& s, const CalendarDate& today, TextOut& console);

void WriteUsage(TextOut& console);

// The usage lines, an empty line and seven lines about the program.
void WriteHelp(TextOut& console);
