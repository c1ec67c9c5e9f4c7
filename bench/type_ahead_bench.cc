// Measures what a large paste costs zerotik's count-down and vuosiko's date
// prompt on a pseudo-terminal: the time from the key (or signal) typed after
// the paste to its effect (zerotik gone after Esc; vuosiko's message after
// Enter, or its month after a date typed; vuosiko gone after Ctrl-C or
// SIGTERM), and how much the program's
// peak memory (VmHWM) grew with the paste. Run by bench/type_ahead.sh; one
// line per figure, "NAME VALUE", the worst over the rounds.
//   type_ahead_bench PATH_TO_ZEROTIK PATH_TO_VUOSIKO [ROUNDS]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/paste_text.h"
#include "tests/support/pty_program.h"

namespace {

using Steady = std::chrono::steady_clock;

// Longer than this counts as never.
constexpr int kGiveUpMs = 30'000;

enum class After { kEsc, kEnter, kCtrlC, kTerminate, kDate };

struct Case {
  const char* name;
  bool zerotik;
  int sizeMiB;
  After after;
  bool lines = false;  // the paste's text has line ends (each an Enter)
};

const Case kCases[] = {
    {"zerotik_countdown_4MiB_esc", true, 4, After::kEsc},
    {"zerotik_countdown_16MiB_esc", true, 16, After::kEsc},
    {"vuosiko_prompt_4MiB_enter", false, 4, After::kEnter},
    {"vuosiko_prompt_16MiB_enter", false, 16, After::kEnter},
    {"vuosiko_prompt_4MiB_ctrl_c", false, 4, After::kCtrlC},
    {"vuosiko_prompt_16MiB_sigterm", false, 16, After::kTerminate},
    // Lines: each one a rejected date, with its beep and message; then a date typed, until its month shows.
    {"vuosiko_prompt_4MiB_lines_date", false, 4, After::kDate, true},
};

// The process's peak resident memory so far, in KiB; -1 when unknown.
long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

double MillisSince(Steady::time_point t) {
  return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: type_ahead_bench PATH_TO_ZEROTIK PATH_TO_VUOSIKO [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  // No sound device: zerotik's count-down plays nothing anyway.
  PtyOptions options;
  options.env = {"ALSA_CONFIG_PATH=/dev/null"};
  int status = 0;
  for (const Case& c : kCases) {
    const std::string paste = PasteText(c.sizeMiB, c.lines);
    double worstMs = 0, worstPasteMs = 0;
    long worstGrowth = 0;
    bool measured = true;
    for (int round = 0; round < rounds && measured; ++round) {
      PtyProgram p(c.zerotik ? argv[1] : argv[2], c.zerotik ? std::vector<std::string>{"0", "59"}
                                                            : std::vector<std::string>{},
                   options);
      if (!p.WaitForText(c.zerotik ? "\u2588" : "PPKKVV(VV)?")) {
        std::fprintf(stderr, "%s: never ready\n%s\n", c.name, p.Screen().ScreenText().c_str());
        measured = false;
        break;
      }
      const long before = PeakKiB(p.Pid());
      const Steady::time_point pasting = Steady::now();
      p.Write(paste);
      worstPasteMs = std::max(worstPasteMs, MillisSince(pasting));
      long after = PeakKiB(p.Pid());  // zerotik and the signals end it: read before
      const Steady::time_point asked = Steady::now();
      bool acted = false;
      switch (c.after) {
        case After::kEsc:
          p.Write("\x1B");
          acted = p.WaitGone(kGiveUpMs);
          break;
        case After::kEnter:
          p.Write("\r");
          acted = p.WaitForText("VIRHE PITUUDESSA", kGiveUpMs);
          after = PeakKiB(p.Pid());
          break;
        case After::kDate:
          p.Write("241287\r");
          acted = p.WaitForText("Joulukuu 1987", kGiveUpMs);
          after = PeakKiB(p.Pid());
          break;
        case After::kCtrlC:
          p.Write("\x03");
          acted = p.WaitGone(kGiveUpMs);
          break;
        case After::kTerminate:
          p.Signal(SIGTERM);
          acted = p.WaitGone(kGiveUpMs);
          break;
      }
      const double ms = MillisSince(asked);
      if (!acted || before < 0 || after < 0) {
        std::fprintf(stderr, "%s: %s\n%s\n", c.name, acted ? "no VmHWM" : "the key never acted",
                     p.Screen().ScreenText().c_str());
        measured = false;
        break;
      }
      worstMs = std::max(worstMs, ms);
      worstGrowth = std::max(worstGrowth, after - before);
    }
    if (!measured) {
      status = 1;
      continue;
    }
    std::printf("%s_key_ms %.1f\n", c.name, worstMs);
    std::printf("%s_peak_growth_kib %ld\n", c.name, worstGrowth);
    std::printf("%s_paste_ms %.0f\n", c.name, worstPasteMs);
  }
  return status;
}
