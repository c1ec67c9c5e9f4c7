#include "tests/faults/fault_checks.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <regex>

std::string FaultName(Fault fault) {
  switch (fault) {
    case Fault::kInterrupt: return "Interrupt";
    case Fault::kTerminate: return "Terminate";
    case Fault::kHangUpSignal: return "HangUpSignal";
    case Fault::kQuit: return "Quit";
    case Fault::kSuspend: return "SuspendAndFg";
    case Fault::kResize: return "Resize40x10AndBack";
    case Fault::kHangUp: return "TerminalHangsUp";
    case Fault::kNoTerminal: return "NoTerminal";
    case Fault::kStdoutClosed: return "StdoutClosed";
    case Fault::kStdoutFull: return "StdoutFull";
    case Fault::kLocaleC: return "LocaleC";
    case Fault::kLocaleUtf8: return "LocaleUtf8";
    case Fault::kLocaleLatin9: return "LocaleLatin9";
    case Fault::kStalledTerminate: return "TerminalStalledThenTerminate";
    case Fault::kStalledKey: return "TerminalStalledThenKey";
  }
  return "Unknown";
}

std::string Redirection(Fault fault) {
  if (fault == Fault::kStdoutClosed) return " >&-";
  if (fault == Fault::kStdoutFull) return " >/dev/full";
  return "";
}

void Provoke(PtyProgram& p, Fault fault) {
  switch (fault) {
    case Fault::kInterrupt: p.Write("\x03"); break;
    case Fault::kTerminate: p.Signal(SIGTERM); break;
    case Fault::kHangUpSignal: p.Signal(SIGHUP); break;
    case Fault::kQuit: p.Write("\x1C"); break;
    case Fault::kHangUp: p.HangUp(); break;
    default: ADD_FAILURE() << FaultName(fault) << " is not an ending fault";
  }
}

testing::AssertionResult EndedAs(const ProgramEnd& end, const Ending& expected) {
  const bool right = (expected.code >= 0 && end.exited && end.code == expected.code) ||
                     (expected.signal != 0 && end.signaled && end.signal == expected.signal);
  if (right) return testing::AssertionSuccess();
  auto failure = testing::AssertionFailure() << "ended ";
  if (end.timedOut) failure << "not at all (still running at the timeout)";
  if (end.exited) failure << "with exit code " << end.code;
  if (end.signaled) failure << "by signal " << end.signal;
  failure << "; expected";
  if (expected.code >= 0) failure << " exit code " << expected.code;
  if (expected.signal != 0) failure << (expected.code >= 0 ? " or" : "") << " signal " << expected.signal;
  return failure;
}

testing::AssertionResult EndsWhileStalled(PtyProgram& p, int drawMs, const std::function<void()>& way) {
  p.StopReading();
  p.Pump(drawMs);
  Stopwatch asked(p);
  way();
  const bool gone = p.WaitGone();
  const double ms = asked.Ms();
  p.ResumeReading();
  if (gone && ms <= 1000) return testing::AssertionSuccess() << "ended after " << ms << " ms";
  if (gone) return testing::AssertionFailure() << "ended only " << ms << " ms after it was asked to";
  return testing::AssertionFailure() << "still running " << ms << " ms after it was asked to end";
}

testing::AssertionResult NothingLeftRunning(pid_t pid) {
  if (pid <= 0) return testing::AssertionFailure() << "no process id";
  if (kill(pid, 0) == 0 || errno != ESRCH) return testing::AssertionFailure() << "process " << pid << " is still there";
  // Its process group: a child it started would still be in it.
  if (kill(-pid, 0) == 0 || errno != ESRCH)
    return testing::AssertionFailure() << "process group " << pid << " still has a member";
  return testing::AssertionSuccess();
}

namespace {

// The parameters of the last SGR sequence (ESC [ ... m) in the output; false when there is none.
bool LastSgr(const std::string& out, std::string& params) {
  bool found = false;
  for (size_t at = out.find("\x1B["); at != std::string::npos; at = out.find("\x1B[", at + 1)) {
    size_t end = at + 2;
    while (end < out.size() && static_cast<unsigned char>(out[end]) >= 0x20 &&
           static_cast<unsigned char>(out[end]) <= 0x3F)
      ++end;
    if (end < out.size() && out[end] == 'm') {
      params = out.substr(at + 2, end - at - 2);
      found = true;
    }
  }
  return found;
}

testing::AssertionResult ColoursAndCursorReset(const std::string& output) {
  std::string params;
  if (LastSgr(output, params) && params != "" && params != "0")
    return testing::AssertionFailure() << "the last colour change is ESC[" << params << "m, not a reset";
  const size_t hidden = output.rfind("\x1B[?25l");
  const size_t shown = output.rfind("\x1B[?25h");
  if (hidden != std::string::npos && (shown == std::string::npos || shown < hidden))
    return testing::AssertionFailure() << "the cursor is left hidden";
  return testing::AssertionSuccess();
}

}  // namespace

testing::AssertionResult TerminalGivenBack(const PtyProgram& p) {
  if (!SameTerminalMode(p.InitialMode(), p.CurrentMode()))
    return testing::AssertionFailure() << "the terminal's mode is not the user's";
  return ColoursAndCursorReset(p.Output());
}

namespace {

bool IsUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 0x2) return false;
    i += length;
  }
  return true;
}

bool HasC1Controls(std::string_view bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0) return true;
  return false;
}

}  // namespace

testing::AssertionResult FitsLocale(std::string_view bytes, bool utf8) {
  if (utf8 && !IsUtf8(bytes)) return testing::AssertionFailure() << "not well-formed UTF-8";
  if (!utf8 && HasC1Controls(bytes)) return testing::AssertionFailure() << "C1 control codes without UTF-8";
  return testing::AssertionSuccess();
}

void ExpectRefusedWithoutTerminal(const std::string& path, const std::vector<std::string>& args, const Ending& ending) {
  const DetachedRun run = RunWithoutTerminal(path, args, {"LC_ALL=C.UTF-8"});
  EXPECT_FALSE(run.end.timedOut) << "a run holds its output open until it ends: nothing may stay behind";
  EXPECT_TRUE(EndedAs(run.end, ending));
  EXPECT_EQ(run.out, "");
  const std::string name = path.substr(path.rfind('/') + 1);
  EXPECT_TRUE(std::regex_match(run.err, std::regex(name + ": [^\n]*terminal[^\n]*\n"))) << run.err;
}

void WriteAsShell(pid_t program, std::string_view text) {
  // The program's standard input is its terminal: open it afresh and write as any process on it would.
  const int fd = open(("/proc/" + std::to_string(program) + "/fd/0").c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << "the program's terminal";
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
}
