// vuosiko under faults and signals, as a table: each row provokes the built
// program on a pseudo-terminal at the date prompt or at the again-question,
// and says how it must end and what stays on the screen. The program works
// on the normal screen: its last screen stays there, in the terminal's own
// colours from then on, with the user's mode back and nothing left running.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "tests/faults/fault_checks.h"

namespace {

const std::string kVuosiko = ProgramPath("vuosiko", VUOSIKO_PATH);
const std::string kPrompt = "ANNA PÄIVÄMÄÄRÄ: PPKKVV(VV)? ";
const std::string kQuestion = "UUDELLEEN (K,e)?";
const std::string kMonthTitle = "                             Joulukuu 1987";

enum class Phase {
  kPrompt,    // provoked with "2412" typed at the date prompt
  kQuestion,  // provoked at the again-question, after December 1987
  kWholeRun,  // from the start: a date, its month, "e" and the closing line
};

// What stays on the screen after the program.
enum class After {
  kPromptAsTyped,  // the title and the prompt with "2412"
  kMonthAndQuestion,
  kClosingLine,    // the month, the question answered "e" and the closing line below
  kNoTerminal,     // no terminal to show anything (none, or hung up)
};

using Row = FaultRow<Phase, After>;

const std::vector<Row> kRows = [] {
  std::vector<Row> rows = SharedFaultRows(std::pair{Phase::kPrompt, After::kPromptAsTyped},
                                          std::pair{Phase::kQuestion, After::kMonthAndQuestion},
                                          std::pair{Phase::kWholeRun, After::kClosingLine}, After::kNoTerminal);
  // These go on after the fault: the dialogue is finished and ends by "e".
  for (const Fault fault : {Fault::kSuspend, Fault::kResize})
    for (const Phase phase : {Phase::kPrompt, Phase::kQuestion}) rows.push_back({fault, phase, kExitZero, After::kClosingLine});
  // What the program drew into the stalled terminal is dropped: once it
  // reads again it shows the screen as it was when it stopped reading.
  rows.push_back({Fault::kStalledTerminate, Phase::kPrompt, DiesOf(SIGTERM), After::kPromptAsTyped});
  rows.push_back({Fault::kStalledTerminate, Phase::kQuestion, DiesOf(SIGTERM), After::kMonthAndQuestion});
  rows.push_back({Fault::kStalledKey, Phase::kQuestion, kExitZero, After::kMonthAndQuestion});
  return rows;
}();

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::kPrompt: return "AtDatePrompt";
    case Phase::kQuestion: return "AtAgainQuestion";
    case Phase::kWholeRun: return "";
  }
  return "";
}

// The rows of the screen, for comparing the whole of it.
std::vector<std::string> Rows(const EmulatedTerminal& t) {
  std::vector<std::string> rows;
  for (int y = 1; y <= t.Rows(); ++y) rows.push_back(t.RowText(y));
  return rows;
}

class VuosikoFaults : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    if (GetParam().fault != Fault::kNoTerminal) SKIP_WITHOUT_PTY();
    utf8_ = GetParam().fault != Fault::kLocaleLatin9;
  }

  std::string Trimmed(std::string text) const {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  bool WaitForRow(int y, const std::string& text) {
    return p_->WaitFor([&](const EmulatedTerminal& t) { return t.RowText(y) == Trimmed(text); });
  }

  // The program at the row's phase; false (with the screen) if it never got there.
  testing::AssertionResult Reach(Phase phase) {
    PtyOptions options;
    options.utf8 = utf8_;
    if (GetParam().fault == Fault::kLocaleC) options.env = {"LC_ALL=C"};
    p_ = std::make_unique<PtyProgram>(
        "/bin/sh", std::vector<std::string>{"-c", "printf hello; exec " + kVuosiko + Redirection(GetParam().fault)},
        options);
    if (!WaitForRow(6, kPrompt)) return testing::AssertionFailure() << "no prompt:\n" << p_->Screen().ScreenText();
    if (phase == Phase::kPrompt) {
      p_->Write("2412");
      if (!WaitForRow(6, kPrompt + "2412"))
        return testing::AssertionFailure() << "no echo:\n" << p_->Screen().ScreenText();
    }
    if (phase == Phase::kQuestion) {
      p_->Write("241287\r");
      if (!WaitForRow(22, kQuestion)) return testing::AssertionFailure() << "no month:\n" << p_->Screen().ScreenText();
    }
    return testing::AssertionSuccess();
  }

  // From the phase to the end of the dialogue.
  void Finish(Phase phase) {
    if (phase != Phase::kQuestion) {
      p_->Write(phase == Phase::kPrompt ? "87\r" : "241287\r");
      ASSERT_TRUE(WaitForRow(22, kQuestion)) << p_->Screen().ScreenText();
    }
    p_->Write("e\r");
  }

  void SuspendAndContinue() {
    const std::vector<std::string> before = Rows(p_->Screen());
    p_->Write("\x1A");
    ASSERT_TRUE(p_->WaitStopped(true));
    // While stopped: the user's mode and colours; the screen as it was.
    EXPECT_TRUE(TerminalGivenBack(*p_)) << "while stopped";
    EXPECT_EQ(Rows(p_->Screen()), before) << "while stopped";
    WriteAsShell(p_->Pid(), "\r\n$ fg\r\n");
    p_->Signal(SIGCONT);
    ASSERT_TRUE(p_->WaitStopped(false));
    EXPECT_TRUE(p_->WaitFor([&](const EmulatedTerminal& t) { return Rows(t) == before; }))
        << "redrawn after fg:\n" << p_->Screen().ScreenText();
    EXPECT_FALSE(SameTerminalMode(p_->InitialMode(), p_->CurrentMode())) << "keys one at a time again";
  }

  void ResizeAndBack() {
    const std::vector<std::string> before = Rows(p_->Screen());
    const int cursorX = p_->Screen().CursorX(), cursorY = p_->Screen().CursorY();
    // Too small: a notice of the sizes in place of a clipped screen.
    p_->Resize(10, 40);
    ASSERT_TRUE(p_->WaitForText(", has 40 x 10")) << p_->Screen().ScreenText();
    EXPECT_EQ(p_->Screen().ScreenText().find("VUOSIKO"), std::string::npos);
    p_->Resize(25, 80);
    EXPECT_TRUE(WaitForRedraw(before, cursorX, cursorY)) << "redrawn at 80 x 25:\n" << p_->Screen().ScreenText();
  }

  // Until the program's whole redraw after a resize has arrived: it clears
  // the screen, draws every row and places the cursor last, so the rows alone
  // may match while the cursor is still on its way.
  bool WaitForRedraw(const std::vector<std::string>& rows, int cursorX, int cursorY) {
    const size_t from = p_->Output().size();
    return p_->WaitFor([&](const EmulatedTerminal& t) {
      return p_->Output().find("\x1B[2J", from) != std::string::npos && Rows(t) == rows && t.CursorX() == cursorX &&
             t.CursorY() == cursorY;
    });
  }

  void ExpectAfter(After after) {
    const EmulatedTerminal& t = p_->Screen();
    EXPECT_FALSE(t.OnAlternateScreen());
    EXPECT_EQ(t.RowText(2).substr(0, 28), "            VUOSIKO, Ver 1.4") << "the title stays";
    switch (after) {
      case After::kPromptAsTyped:
        EXPECT_EQ(t.RowText(6), kPrompt + "2412");
        EXPECT_EQ(t.RowText(7), "");
        break;
      case After::kMonthAndQuestion:
        EXPECT_EQ(t.RowText(6), kMonthTitle);
        EXPECT_EQ(t.RowText(22), kQuestion);
        EXPECT_EQ(t.RowText(23), "");
        break;
      case After::kClosingLine: {
        EXPECT_EQ(t.RowText(6), kMonthTitle);
        EXPECT_EQ(t.RowText(22), kQuestion + " e");
        const std::string closing = t.RowText(23);
        const std::regex line(R"(KULUI: \d\d:\d\d:\d\d\.\d\d   PÄIVÄYS: \S+ \d{1,2}:\d\d:\d\d)");
        EXPECT_TRUE(std::regex_match(closing, line)) << closing;
        EXPECT_EQ(t.CursorX(), 1);
        EXPECT_EQ(t.CursorY(), 24);
        break;
      }
      case After::kNoTerminal: break;
    }
  }

  bool utf8_ = true;
  std::unique_ptr<PtyProgram> p_;
};

TEST_P(VuosikoFaults, Row) {
  const Row& row = GetParam();
  if (row.fault == Fault::kNoTerminal) {
    ExpectRefusedWithoutTerminal(kVuosiko, {}, row.ending);
    return;
  }

  ASSERT_TRUE(Reach(row.phase));
  switch (row.fault) {
    case Fault::kSuspend: SuspendAndContinue(); break;
    case Fault::kResize: ResizeAndBack(); break;
    case Fault::kStdoutClosed:
    case Fault::kStdoutFull:
    case Fault::kLocaleC:
    case Fault::kLocaleUtf8:
    case Fault::kLocaleLatin9: break;
    case Fault::kStalledTerminate: EXPECT_TRUE(EndsWhileStalled(*p_, 300, [&] { p_->Signal(SIGTERM); })); break;
    case Fault::kStalledKey: EXPECT_TRUE(EndsWhileStalled(*p_, 300, [&] { p_->Write("e\r"); })); break;
    default: Provoke(*p_, row.fault);
  }
  if (row.after == After::kClosingLine) Finish(row.phase);
  const ProgramEnd end = p_->WaitExit();
  EXPECT_TRUE(EndedAs(end, row.ending));
  EXPECT_TRUE(NothingLeftRunning(p_->Pid()));
  if (row.fault == Fault::kHangUp) return;  // no terminal left to look at

  EXPECT_TRUE(TerminalGivenBack(*p_));
  ExpectAfter(row.after);
  EXPECT_TRUE(FitsLocale(p_->Output(), utf8_));
}

INSTANTIATE_TEST_SUITE_P(Table, VuosikoFaults, testing::ValuesIn(kRows), FaultRowName());

}  // namespace
