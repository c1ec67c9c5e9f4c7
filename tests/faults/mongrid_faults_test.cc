// mongrid under faults and signals, as a table: each row provokes the built
// program on a pseudo-terminal and says how it must end and what it leaves on
// the terminal and in its output. The program ends by itself at once, so the
// signals come while it writes the largest sheet into a pipe that nobody reads
// yet; it never changes the terminal's mode, and every row checks that.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/faults/fault_checks.h"
#include "tests/support/texts.h"

namespace {

const std::string kMongrid = ProgramPath("mongrid", MONGRID_PATH);
const std::vector<std::string> kLargest = {"/w50", "/b255", "7", "1994"};  // about half a megabyte
const std::string kBannerStart = "\nMONthly GRIDs, (C) The Example Group. A. Example, (Ver. 1.0a) 7-Jul-94\n";
const std::string kNotice = "\nThe output has be written to the redirected distination\n";

enum class Output {
  kFullPipe,  // a pipe whose reader reads only after the fault
  kTerminal,  // the terminal, or what Redirection(fault) makes of it
  kDetached,  // no controlling terminal: standard output and standard error captured
};

struct Row {
  Fault fault;
  Output output;
  Ending ending;
  std::vector<std::string> consoleShows;  // on the console channel, in this order (line ends as "\n")
  bool wholeSheet;                        // the sheet comes out whole; else cut short (or not at all)
};

const Row kRows[] = {
    {Fault::kInterrupt, Output::kFullPipe, DiesOf(SIGINT), {kBannerStart}, false},
    {Fault::kTerminate, Output::kFullPipe, DiesOf(SIGTERM), {kBannerStart}, false},
    {Fault::kHangUpSignal, Output::kFullPipe, DiesOf(SIGHUP), {kBannerStart}, false},
    {Fault::kQuit, Output::kFullPipe, DiesOf(SIGQUIT), {kBannerStart}, false},
    {Fault::kSuspend, Output::kFullPipe, kExitZero, {kBannerStart, kNotice}, true},
    {Fault::kResize, Output::kFullPipe, kExitZero, {kBannerStart, kNotice}, true},
    // The sheet is finished for its reader; the notice finds the console gone
    // (error 160, a device write fault) and nothing can report it: the number is the exit code.
    {Fault::kHangUp, Output::kFullPipe, Ending{160, 0}, {kBannerStart}, true},
    {Fault::kNoTerminal, Output::kDetached, kExitZero, {kBannerStart, kNotice}, true},
    // Standard output closed is a failed write, reported as the run-time error of a bad handle.
    {Fault::kStdoutClosed, Output::kTerminal, kExitZero,
     {kBannerStart, "\nA runtime error number 6 has occurred in MONGRID\nInterpretation: Invalid file handle\n"},
     false},
    {Fault::kStdoutFull, Output::kTerminal, kExitZero,
     {kBannerStart, "\nA runtime error number 101 has occurred in MONGRID\nInterpretation: Disk write error\n"},
     false},
    {Fault::kLocaleC, Output::kTerminal, kExitZero, {kBannerStart, "July 1994\n\n┌──"}, true},
    {Fault::kLocaleUtf8, Output::kTerminal, kExitZero, {kBannerStart, "July 1994\n\n┌──"}, true},
    // ISO-8859-15 has no line characters: the 7-bit ones stand in.
    {Fault::kLocaleLatin9, Output::kTerminal, kExitZero, {kBannerStart, "July 1994\n\n+--"}, true},
};

void PrintTo(const Row& row, std::ostream* os) { *os << FaultName(row.fault); }

std::string WithoutCarriageReturns(std::string s) {
  std::erase(s, '\r');
  return s;
}

using test_texts::ReadFile;

// Whether text holds each of parts, in order.
testing::AssertionResult HoldsInOrder(const std::string& text, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    const size_t found = text.find(part, at);
    if (found == std::string::npos)
      return testing::AssertionFailure() << "missing (in order) \"" << part << "\" in:\n" << text;
    at = found + part.size();
  }
  return testing::AssertionSuccess();
}

// The reading side of a named pipe, open before the program opens it for writing.
class Fifo {
 public:
  explicit Fifo(const std::string& path) : path_(path) {
    if (mkfifo(path.c_str(), 0600) == 0) fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~Fifo() {
    if (fd_ >= 0) close(fd_);
  }
  const std::string& Path() const { return path_; }

  // Whether the pipe is full (the writer must be waiting), reading the
  // terminal meanwhile; false at the timeout.
  bool WaitFull(PtyProgram& p) {
    const int capacity = fcntl(fd_, F_GETPIPE_SZ);
    for (int waited = 0; waited < kDefaultTimeoutMs; waited += 10) {
      int queued = 0;
      if (ioctl(fd_, FIONREAD, &queued) == 0 && queued >= capacity) return true;
      p.Pump(10);
    }
    return false;
  }

  // Everything until the writer is gone, reading the terminal meanwhile.
  std::string ReadToEnd(PtyProgram& p) {
    std::string got;
    char buffer[65536];
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kDefaultTimeoutMs)) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        got.append(buffer, static_cast<size_t>(n));
      } else if (n == 0) {
        return got;
      } else {
        p.Pump(5);
      }
    }
    ADD_FAILURE() << "the pipe's writer did not go";
    return got;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

class MongridFaults : public testing::TestWithParam<Row> {
 protected:
  ScratchDir dir_;
};

// The pipe rows: the largest sheet into a pipe that is full when the fault comes.
void RunIntoFullPipe(const Row& row, const std::string& dir) {
  const DetachedRun reference = RunWithoutTerminal(kMongrid, kLargest, {"LC_ALL=C.UTF-8"});
  ASSERT_TRUE(EndedAs(reference.end, kExitZero));
  Fifo fifo(dir + "/sheet");
  std::string command = "printf 'user line\\n'; exec " + kMongrid;
  for (const std::string& a : kLargest) command += " " + a;
  PtyProgram p("/bin/sh", {"-c", command + " >" + fifo.Path()});
  ASSERT_TRUE(p.WaitForText("MONthly GRIDs")) << p.Screen().ScreenText();
  ASSERT_TRUE(fifo.WaitFull(p));

  std::string sheet;
  ProgramEnd end;
  switch (row.fault) {
    case Fault::kSuspend:
      p.Write("\x1A");
      ASSERT_TRUE(p.WaitStopped(true));
      EXPECT_TRUE(SameTerminalMode(p.InitialMode(), p.CurrentMode()));
      p.Signal(SIGCONT);
      ASSERT_TRUE(p.WaitStopped(false));
      sheet = fifo.ReadToEnd(p);
      end = p.WaitExit();
      break;
    case Fault::kResize:
      p.Resize(10, 40);
      p.Pump(200);
      p.Resize(25, 80);
      sheet = fifo.ReadToEnd(p);
      end = p.WaitExit();
      break;
    case Fault::kHangUp:
      // Only the session's leader gets the kernel's SIGHUP (here it ignores
      // it): the program goes on writing its sheet for the reader.
      p.HangUp();
      sheet = fifo.ReadToEnd(p);
      end = p.WaitExit();
      break;
    default:
      Provoke(p, row.fault);
      end = p.WaitExit();
      sheet = fifo.ReadToEnd(p);
  }
  EXPECT_TRUE(EndedAs(end, row.ending));
  EXPECT_TRUE(NothingLeftRunning(p.Pid()));
  if (row.wholeSheet) {
    EXPECT_TRUE(sheet == reference.out) << "the sheet, " << sheet.size() << " of " << reference.out.size() << " bytes";
  } else {
    EXPECT_LT(sheet.size(), reference.out.size());
    EXPECT_EQ(sheet, reference.out.substr(0, sheet.size())) << "the part that came out";
  }
  const std::string console = WithoutCarriageReturns(p.Output());
  EXPECT_TRUE(HoldsInOrder(console, row.consoleShows));
  if (!row.wholeSheet) {
    EXPECT_EQ(console.find(kNotice), std::string::npos) << "the notice after a sheet cut short";
  }
  if (row.fault != Fault::kHangUp) {
    EXPECT_TRUE(TerminalGivenBack(p));
    EXPECT_EQ(p.Screen().RowText(1), "user line");
    EXPECT_EQ(p.Screen().RowText(3).substr(0, 13), "MONthly GRIDs");
  }
  EXPECT_EQ(p.Output().find('\x1B'), std::string::npos) << "mongrid sends no escape sequences";
}

// The rows on the terminal itself, standard output there or redirected by the shell.
void RunOnTheTerminal(const Row& row) {
  PtyOptions options;
  options.utf8 = row.fault != Fault::kLocaleLatin9;
  if (row.fault == Fault::kLocaleC) options.env = {"LC_ALL=C"};
  PtyProgram p("/bin/sh", {"-c", "exec " + kMongrid + " 7 1994" + Redirection(row.fault)}, options);
  const ProgramEnd end = p.WaitExit();
  EXPECT_TRUE(EndedAs(end, row.ending));
  EXPECT_TRUE(NothingLeftRunning(p.Pid()));
  EXPECT_TRUE(TerminalGivenBack(p));
  const std::string& out = p.Output();
  EXPECT_TRUE(HoldsInOrder(WithoutCarriageReturns(out), row.consoleShows));
  EXPECT_EQ(out.find('\x1B'), std::string::npos) << "mongrid sends no escape sequences";
  EXPECT_TRUE(FitsLocale(out, options.utf8));
  if (!options.utf8) {
    EXPECT_EQ(out.find("\xE2\x94"), std::string::npos) << "no UTF-8 line characters";
  }
  if (row.wholeSheet) {
    EXPECT_NE(out.find(options.utf8 ? "│Sun 31    │" : "!Sun 31    !"), std::string::npos) << "the last week";
  } else {
    EXPECT_EQ(out.find("July 1994"), std::string::npos) << "no part of the sheet on the terminal";
  }
}

void RunDetached(const Row& row) {
  const DetachedRun run = RunWithoutTerminal(kMongrid, {"/7", "7", "1994"}, {"LC_ALL=C.UTF-8"});
  EXPECT_FALSE(run.end.timedOut) << "a run holds its output open until it ends: nothing may stay behind";
  EXPECT_TRUE(EndedAs(run.end, row.ending));
  EXPECT_EQ(run.out, ReadFile(std::string(SHEET_GOLDEN_DIR) + "/july1994_7bit.txt"));
  EXPECT_TRUE(HoldsInOrder(WithoutCarriageReturns(run.err), row.consoleShows));
  EXPECT_EQ(WithoutCarriageReturns(run.err).find("July"), std::string::npos);
}

TEST_P(MongridFaults, Row) {
  const Row& row = GetParam();
  if (row.output != Output::kDetached) SKIP_WITHOUT_PTY();
  switch (row.output) {
    case Output::kFullPipe: RunIntoFullPipe(row, dir_.Path()); break;
    case Output::kTerminal: RunOnTheTerminal(row); break;
    case Output::kDetached: RunDetached(row); break;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MongridFaults, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return FaultName(info.param.fault); });

}  // namespace
