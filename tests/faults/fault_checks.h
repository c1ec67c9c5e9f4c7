// What the fault tables share: the faults a row provokes, how a program must
// end, and the checks made after every row (the terminal as the user had it,
// nothing left running).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/program_path.h"
#include "tests/support/pty_program.h"
#include "tests/support/scratch_dir.h"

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
  kLocaleC,       // LC_ALL=C: UTF-8, as C.UTF-8
  kLocaleUtf8,    // LC_ALL=C.UTF-8
  kLocaleLatin9,  // a generated fi_FI.ISO-8859-15 locale: that set's bytes
  // The terminal stops reading (a stopped tmux server, a stalled ssh
  // connection) while the program draws into it; then SIGTERM is sent, or the
  // program's own way out typed (Esc; "e" and Enter at vuosiko's question).
  kStalledTerminate,
  kStalledKey,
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

// A row of a full-screen program's table: the fault, the phase of the run it
// comes in (each program names its own phases and its own PhaseName), how the
// program must end and what it leaves on the terminal.
template <typename Phase, typename After>
struct FaultRow {
  Fault fault;
  Phase phase;
  Ending ending;
  After after;
};

// The rows every full-screen program's table has. In each of two phases: the
// four ending signals, which it dies of, and the hang-up, which ends it with
// exit code 1 and no terminal left. Over the whole run: no terminal at all
// (exit code 1), and standard output closed or full and the three locales, which
// change nothing about how it ends.
template <typename Phase, typename After>
std::vector<FaultRow<Phase, After>> SharedFaultRows(std::pair<Phase, After> first, std::pair<Phase, After> second,
                                                    std::pair<Phase, After> wholeRun, After noTerminal) {
  std::vector<FaultRow<Phase, After>> rows;
  const std::pair<Fault, int> signals[] = {
      {Fault::kInterrupt, SIGINT}, {Fault::kTerminate, SIGTERM}, {Fault::kHangUpSignal, SIGHUP}, {Fault::kQuit, SIGQUIT}};
  for (const auto& [fault, signal] : signals)
    for (const auto& [phase, after] : {first, second}) rows.push_back({fault, phase, DiesOf(signal), after});
  for (const Phase phase : {first.first, second.first}) rows.push_back({Fault::kHangUp, phase, Ending{1, 0}, noTerminal});
  rows.push_back({Fault::kNoTerminal, wholeRun.first, Ending{1, 0}, noTerminal});
  for (const Fault fault : {Fault::kStdoutClosed, Fault::kStdoutFull, Fault::kLocaleC, Fault::kLocaleUtf8,
                            Fault::kLocaleLatin9})
    rows.push_back({fault, wholeRun.first, Ending{0, 0}, wholeRun.second});
  return rows;
}

// A row's name in test names and messages: the fault, then the phase.
template <typename Phase, typename After>
void PrintTo(const FaultRow<Phase, After>& row, std::ostream* os) {
  *os << FaultName(row.fault) << PhaseName(row.phase);
}
struct FaultRowName {
  template <typename Row>
  std::string operator()(const testing::TestParamInfo<Row>& info) const {
    return FaultName(info.param.fault) + PhaseName(info.param.phase);
  }
};

testing::AssertionResult EndedAs(const ProgramEnd& end, const Ending& expected);

// For the stalled faults: the terminal stops reading, the program is left to
// draw into it for drawMs, then way() asks it to end. Succeeds when it ended
// within a second all the same (a stalled terminal used to hold it for ever),
// less its wait for a CPU (see Stopwatch); the terminal reads again afterwards.
testing::AssertionResult EndsWhileStalled(PtyProgram& p, int drawMs, const std::function<void()>& way);

// The program's process and its process group are gone (after WaitExit reaped them).
testing::AssertionResult NothingLeftRunning(pid_t pid);

// The terminal as the user had it: the same mode, the colours reset by the
// last colour change, the cursor not left hidden.
testing::AssertionResult TerminalGivenBack(const PtyProgram& p);

// What a program wrote to its terminal fits the locale: well-formed UTF-8;
// or, in an 8-bit set, none of the C1 control codes 128 to 159 (a terminal
// would act on them).
testing::AssertionResult FitsLocale(std::string_view bytes, bool utf8);

// A full-screen program run without a controlling terminal: nothing on
// standard output, one line naming the terminal on standard error, the
// ending expected, and nothing left holding its output open.
void ExpectRefusedWithoutTerminal(const std::string& path, const std::vector<std::string>& args, const Ending& ending);

// Writes on the program's terminal as the shell does while the program is stopped.
void WriteAsShell(pid_t program, std::string_view text);
