// Measures how long zerotik and vuosiko take to end while their terminal does
// not read (a stopped tmux server, a stalled ssh connection): from SIGTERM,
// SIGINT or Esc to the end of the process, in the count-down, in the alarm and
// at vuosiko's date prompt; with a terminal that reads, for comparison. (A
// lone Esc is a key only after 40 ms without a following byte.) Run by
// bench/terminal_stall.sh.
//   stalled_terminal_bench PATH_TO_ZEROTIK PATH_TO_VUOSIKO [ROUNDS]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pty_program.h"

namespace {

using Steady = std::chrono::steady_clock;

// A case that does not end within this long is reported as not ending.
constexpr int kGiveUpMs = 3000;

struct Case {
  const char* label;
  bool zerotik;
  std::vector<std::string> args;
  const char* ready;  // text on the screen once the program is where the case wants it
  int stallMs;        // how long the terminal reads nothing before the way out; 0: it keeps reading
  int signal;         // 0: Esc typed
};

const Case kCases[] = {
    {"zerotik count-down, SIGTERM", true, {"0", "59"}, "\u2588", 0, SIGTERM},
    {"zerotik count-down, Esc", true, {"0", "59"}, "\u2588", 0, 0},
    {"zerotik alarm 2, Esc", true, {"/m2", "0", "0"}, "\u2588", 0, 0},
    {"zerotik count-down, SIGTERM", true, {"0", "59"}, "\u2588", 1200, SIGTERM},
    {"zerotik count-down, SIGINT", true, {"0", "59"}, "\u2588", 1200, SIGINT},
    {"zerotik count-down, Esc", true, {"0", "59"}, "\u2588", 1200, 0},
    {"zerotik alarm 2, SIGTERM", true, {"/m2", "0", "0"}, "\u2588", 1500, SIGTERM},
    {"zerotik alarm 2, Esc", true, {"/m2", "0", "0"}, "\u2588", 1500, 0},
    {"vuosiko date prompt, SIGTERM", false, {}, "ANNA P\u00C4IV\u00C4M\u00C4\u00C4R\u00C4", 300, SIGTERM},
};

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: stalled_terminal_bench PATH_TO_ZEROTIK PATH_TO_VUOSIKO [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

  // No sound device: the figures are the terminal's alone.
  char dir[] = "/tmp/stall-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string config = std::string(dir) + "/asound.conf";
  std::ofstream(config) << "pcm.!default { type null }\n";
  PtyOptions options;
  options.env = {"ALSA_CONFIG_PATH=" + config};

  int status = 0;
  for (const Case& c : kCases) {
    std::vector<double> ms;
    int stuck = 0, modeLeft = 0;
    for (int round = 0; round < rounds; ++round) {
      PtyProgram p(c.zerotik ? argv[1] : argv[2], c.args, options);
      if (!p.WaitForText(c.ready)) {
        std::fprintf(stderr, "%s: never ready\n%s\n", c.label, p.Screen().ScreenText().c_str());
        status = 1;
        break;
      }
      p.Pump(c.zerotik && c.args.size() == 3 ? 1200 : 0);  // into the alarm
      if (c.stallMs > 0) {
        p.StopReading();
        p.Pump(c.stallMs);
      }
      const Steady::time_point asked = Steady::now();
      if (c.signal != 0)
        p.Signal(c.signal);
      else
        p.Write("\x1B");
      if (!p.WaitGone(kGiveUpMs)) {
        ++stuck;
        continue;  // killed with the PtyProgram
      }
      ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - asked).count());
      if (!SameTerminalMode(p.InitialMode(), p.CurrentMode())) ++modeLeft;
    }
    const char* terminal = c.stallMs > 0 ? "terminal not reading" : "terminal reading";
    if (!ms.empty())
      std::printf("%s, %s: to exit median %.1f ms, max %.1f ms over %zu runs (goal < 100 ms)\n", c.label, terminal,
                  Percentile(ms, 0.5), Percentile(ms, 1.0), ms.size());
    if (stuck > 0)
      std::printf("%s, %s: %d of %d runs did not end within %d ms\n", c.label, terminal, stuck, rounds, kGiveUpMs);
    if (modeLeft > 0) std::printf("%s: terminal mode not restored in %d runs\n", c.label, modeLeft);
  }
  std::remove(config.c_str());
  rmdir(dir);
  return status;
}
