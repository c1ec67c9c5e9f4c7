// Reading an edited line from the keyboard, with echo on the screen in the
// current colours: Backspace removes the last character, Esc all typed ones,
// Enter ends the line and moves the cursor to the start of the next line;
// other control keys are ignored and at most maxChars characters are taken.
#pragma once

#include <cstddef>
#include <string>

#include "platform/console.h"

std::string ReadLine(Console& con, size_t maxChars = 126);
