// What the fault tables share: the faults a row provokes, how a program must
// end, and the checks made after every row (the terminal as the user had it,
// nothing left running).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pty_program.h"

enum class Fault {
  kInterrupt,     // Ctrl-C typed: SIGINT to the foreground job
  kTerminate,     // SIGTERM sent
  kHangUpSignal,  // SIGHUP sent
  kQuit,          // Ctrl-\ typed: SIGQUIT to the foreground job
  kSuspend,       // Ctrl-Z typed, then fg
  kResize,        // the terminal made 40 x 10, then 80 x 25 again
  kHangUp,        // the terminal hangs up (its master side closed)
  kNoTerminal,    // run without a controlling terminal
  kStdoutClosed,  // >&-
  kStdoutFull,    // >/dev/full
  kLocaleC,       // LC_ALL=C: code page 437 bytes
  kLocaleUtf8,    // LC_ALL=C.UTF-8
};

// For test names: "Interrupt", "StdoutFull" and so on.
std::string FaultName(Fault fault);

// The shell redirection of a row's standard output ("" when it has none).
std::string Redirection(Fault fault);

// Sends the signal or types the key of an ending fault (interrupt, terminate,
// hang-up signal, quit, hang-up).
void Provoke(PtyProgram& p, Fault fault);

// How a program must end: by exit(code) or by a signal. Both may be set where
// either is right (a hang-up: the kernel's SIGHUP or the dead terminal found first).
struct Ending {
  int code = -1;   // -1: must not exit
  int signal = 0;  // 0: must not die of a signal
};
inline constexpr Ending kExitZero{0, 0};
inline Ending DiesOf(int signal) { return Ending{-1, signal}; }

testing::AssertionResult EndedAs(const ProgramEnd& end, const Ending& expected);

// The program's process and its process group are gone (after WaitExit reaped them).
testing::AssertionResult NothingLeftRunning(pid_t pid);

// The terminal as the user had it: the same mode, the colours reset by the
// last colour change, the cursor not left hidden.
testing::AssertionResult TerminalGivenBack(const PtyProgram& p);

// What a program wrote to its terminal fits the locale: well-formed UTF-8;
// or, without UTF-8, none of the C1 control codes 128 to 159 (a terminal
// would act on them).
testing::AssertionResult FitsLocale(std::string_view bytes, bool utf8);

// A full-screen program run without a controlling terminal: nothing on
// standard output, one line naming the terminal on standard error, the
// ending expected, and nothing left holding its output open.
void ExpectRefusedWithoutTerminal(const std::string& path, const std::vector<std::string>& args, const Ending& ending);

// Writes on the program's terminal as the shell does while the program is stopped.
void WriteAsShell(pid_t program, std::string_view text);

// A fresh directory, removed with what it holds.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
