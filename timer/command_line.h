// The timer's command line: the alarm switch, the minutes and seconds, the
// usage and help texts and the messages for bad input. Every text goes to the
// user's screen in light green before anything of it is changed; every end is
// ProgramExit 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"

using Args = std::vector<std::string>;

inline constexpr std::string_view kTitle = "ZEROTimeR";
inline constexpr std::string_view kVersion = "1.0";
inline constexpr std::string_view kDate = "Thu 11-Apr-2002";

// Sets selection (1 to 4, default 1) from the /m switches; shows the help
// for /? after every switch was read; ends the program on a bad switch.
void ParseSwitches(Console& con, const Args& args, int16_t& selection);

// Sets minutes and seconds (0 to 60) from the first two arguments that are
// not switches (missing ones are 0). Shows the help when there are fewer than
// two arguments or one of them is "?"; ends the program on a bad number.
void ParseTimeArgs(Console& con, const Args& args, uint16_t& minutes, uint16_t& seconds);

// The three usage lines.
void ShowUsage(Console& con);

// The help screen; ends the program.
[[noreturn]] void ShowHelp(Console& con);
