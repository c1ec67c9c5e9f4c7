// Ending the program from deep inside its logic: thrown, caught at the
// program's entry point, which returns the code. Unwinding lets every object
// that changed the terminal or the speaker undo its change on the way out.
#pragma once

struct ProgramExit {
  int code = 0;
};
