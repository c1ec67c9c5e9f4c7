// Ways out that come from outside the program. The platform throws these from
// its waits; the program's entry point lets them pass, so that every object
// that changed the terminal or the speaker undoes its change on the way out.
#pragma once

// The terminal hung up: nothing more can be read or shown.
struct TerminalHangUp {};

// A signal whose default action ends a process (SIGINT, SIGTERM, SIGHUP and
// the like) arrived; the program ends by it once the terminal is given back.
struct Interrupted {
  int signal = 0;
};
