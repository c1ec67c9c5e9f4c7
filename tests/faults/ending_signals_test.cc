// Every signal whose default action ends a process, sent to zerotik during
// its count-down and to vuosiko at its date prompt on a pseudo-terminal: the
// program gives the terminal back (the user's mode, the alternate screen
// left, the colours reset, the cursor shown) and then dies of that same
// signal, so that its wait status tells the truth. A signal the shell set to
// be ignored before the program started stays ignored.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "tests/faults/fault_checks.h"
#include "tests/support/program_path.h"

namespace {

const std::string kZerotik = ProgramPath("zerotik", ZEROTIK_PATH);
const std::string kVuosiko = ProgramPath("vuosiko", VUOSIKO_PATH);

enum class Program { kZerotik, kVuosiko };

// One signal, or every real-time signal in turn (0).
struct SignalRow {
  Program program;
  int signal;
};

constexpr int kRealTime = 0;

const int kSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
                        SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR, SIGSYS,  SIGTRAP, SIGIO,
#ifdef SIGSTKFLT
                        SIGSTKFLT,
#endif
                        kRealTime};

std::vector<SignalRow> Rows() {
  std::vector<SignalRow> rows;
  for (const Program program : {Program::kZerotik, Program::kVuosiko})
    for (const int signal : kSignals) rows.push_back({program, signal});
  return rows;
}

std::string SignalName(int signal) {
  if (signal == kRealTime) return "RealTime";
  const char* abbrev = sigabbrev_np(signal);
  return abbrev ? abbrev : std::to_string(signal);
}

std::string RowName(const testing::TestParamInfo<SignalRow>& info) {
  return std::string(info.param.program == Program::kZerotik ? "Zerotik" : "Vuosiko") + SignalName(info.param.signal);
}

// The program started from a shell that wrote a line first, with the shell's
// own words before it (a trap), at the phase where the signal comes.
std::unique_ptr<PtyProgram> StartAtPhase(Program program, const std::string& shellWords = "") {
  const std::string command = shellWords + " printf hello; exec " +
                              (program == Program::kZerotik ? kZerotik + " /m2 0 59" : kVuosiko);
  auto p = std::make_unique<PtyProgram>("/bin/sh", std::vector<std::string>{"-c", command});
  const std::string shown = program == Program::kZerotik ? "\u2588" : "PPKKVV(VV)?";
  if (!p->WaitForText(shown)) ADD_FAILURE() << "never reached its phase:\n" << p->Screen().ScreenText();
  return p;
}

class EndingSignals : public testing::TestWithParam<SignalRow> {
 protected:
  // Sends signal and checks the way the program went.
  void SendAndCheck(int signal) {
    const Program program = GetParam().program;
    const std::unique_ptr<PtyProgram> p = StartAtPhase(program);
    p->Signal(signal);
    const ProgramEnd end = p->WaitExit(10'000);
    const std::string label = SignalName(signal);
    EXPECT_TRUE(EndedAs(end, DiesOf(signal))) << label;
    EXPECT_TRUE(NothingLeftRunning(p->Pid())) << label;
    EXPECT_TRUE(TerminalGivenBack(*p)) << label;
    EXPECT_FALSE(p->Screen().OnAlternateScreen()) << label;
    // zerotik gives the user's screen back; vuosiko leaves its last screen on the normal one.
    if (program == Program::kZerotik) {
      EXPECT_EQ(p->Screen().RowText(1), "hello") << label;
    } else {
      EXPECT_NE(p->Screen().ScreenText().find("PPKKVV(VV)?"), std::string::npos) << label;
    }
  }
};

TEST_P(EndingSignals, TerminalBackThenDiesOfIt) {
  SKIP_WITHOUT_PTY();
  if (GetParam().signal != kRealTime) return SendAndCheck(GetParam().signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) SendAndCheck(signal);
}

INSTANTIATE_TEST_SUITE_P(Table, EndingSignals, testing::ValuesIn(Rows()), RowName);

// Ignored from the start (trap '' in the shell, as nohup does for SIGHUP): the
// signal changes nothing, and the program's own way out still works.
TEST(EndingSignalsIgnored, StayIgnored) {
  SKIP_WITHOUT_PTY();
  for (const Program program : {Program::kZerotik, Program::kVuosiko}) {
    const std::unique_ptr<PtyProgram> p = StartAtPhase(program, "trap '' USR1 ALRM PIPE;");
    for (const int signal : {SIGUSR1, SIGALRM, SIGPIPE}) p->Signal(signal);
    p->Pump(300);
    EXPECT_TRUE(p->Running()) << (program == Program::kZerotik ? "zerotik" : "vuosiko");
    if (program == Program::kZerotik) {
      p->Write("\x1B");
    } else {
      p->Write("241287\r");
      ASSERT_TRUE(p->WaitForText("UUDELLEEN")) << p->Screen().ScreenText();
      p->Write("e\r");
    }
    const ProgramEnd end = p->WaitExit();
    EXPECT_TRUE(EndedAs(end, kExitZero));
    EXPECT_TRUE(TerminalGivenBack(*p));
  }
}

}  // namespace
