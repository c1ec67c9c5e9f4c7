// The count-down timer as a whole, from its command line to its exit code.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "timer/screen_save.h"

// Reads the command line, saves the user's screen (the terminal's alternate
// screen), counts down in big digits and sounds the chosen alarm. Returns 0
// on every way it ends by itself; interruptions from the platform pass through.
int RunZerotik(Console& con, const std::vector<std::string>& args, LargestBlockProbe probe = LargestFreeBlock);
