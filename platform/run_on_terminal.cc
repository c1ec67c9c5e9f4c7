#include "platform/run_on_terminal.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#include "common/cp437.h"
#include "common/short_string.h"
#include "platform/interruption.h"
#include "platform/locale_charset.h"
#include "platform/real_clock.h"
#include "platform/tty_keyboard.h"
#include "platform/tty_session.h"
#include "platform/tty_speaker.h"

namespace {

std::string ProgramName(int argc, char** argv) {
  const std::string path = argc > 0 && argv[0] ? argv[0] : "program";
  return path.substr(path.find_last_of('/') + 1);
}

// The program's run with the real keyboard, clock and speaker; what ended it
// comes back as an exit code or a signal to end by.
struct Outcome {
  int code = 0;
  int signal = 0;
  std::exception_ptr failure;
};

Outcome Run(TtySession& session, const TerminalProgramOptions& options, TerminalProgram program,
            const std::vector<std::string>& args) {
  Outcome outcome;
  try {
    TtyKeyboard keys(session);
    RealClock clock(session, options.clockSteps, options.followsWallClock);
    std::unique_ptr<PlatformSpeaker> speaker;
    if (options.speaker)
      speaker = options.speaker(session, [&clock] { return clock.LogicalMicros(); });
    else
      speaker = std::make_unique<BellSpeaker>(session);
    session.beforeStop = [&] { speaker->Hold(true); };
    session.afterContinue = [&] { speaker->Hold(false); };
    Console con(session, keys, clock, *speaker);
    outcome.code = program(con, args);
    speaker->ToneOff();
    con.Present();
  } catch (const Interrupted& i) {
    outcome.signal = i.signal;
  } catch (const TerminalHangUp&) {
    outcome.code = 1;
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  session.beforeStop = nullptr;
  session.afterContinue = nullptr;
  return outcome;
}

}  // namespace

int RunOnTerminal(int argc, char** argv, const TerminalProgramOptions& options, TerminalProgram program) {
  const bool utf8 = LocaleIsUtf8();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(ShortString(Cp437FromSystem(argv[i], utf8)));

  std::string error;
  std::unique_ptr<TtySession> session = TtySession::Open(utf8, error);
  if (!session) {
    std::fprintf(stderr, "%s: %s\n", ProgramName(argc, argv).c_str(), error.c_str());
    return 1;
  }
  const Outcome outcome = Run(*session, options, program, args);
  session.reset();  // the terminal as the user had it; the signal handlers as they were

  if (outcome.failure) std::rethrow_exception(outcome.failure);  // ends the program as any uncaught failure does
  if (outcome.signal) {
    std::signal(outcome.signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, outcome.signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(outcome.signal);
    return 128 + outcome.signal;  // only if the signal did not end the process
  }
  return outcome.code;
}
