// Measures vuosiko as built on a pseudo-terminal: the bytes it writes for the
// title screen, for one typed key and for a month display, and the time from
// Enter to the whole month on the screen. Run by bench/vuosiko.sh.
//   vuosiko_bench PATH_TO_VUOSIKO [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/pty_program.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr const char* kPrompt = "ANNA PÄIVÄMÄÄRÄ: PPKKVV(VV)?";

bool Fail(const char* what, const PtyProgram& p) {
  std::fprintf(stderr, "vuosiko_bench: %s\n%s\n", what, p.Screen().ScreenText().c_str());
  return false;
}

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

bool Run(const std::string& path, int rounds) {
  PtyProgram p(path, {});
  if (!p.WaitFor([](const EmulatedTerminal& t) { return t.RowText(6) == kPrompt; }))
    return Fail("no date prompt", p);
  p.Pump(100);  // nothing more should come
  const size_t titleBytes = p.Output().size();

  std::vector<double> latencies;
  std::vector<size_t> keyBytes, monthBytes;
  for (int round = 0; round < rounds; ++round) {
    // The first key of the date, then the rest, each waited for on the screen.
    size_t before = p.Output().size();
    p.Write("2");
    if (!p.WaitFor([](const EmulatedTerminal& t) { return t.RowText(6) == std::string(kPrompt) + " 2"; }))
      return Fail("no echo", p);
    keyBytes.push_back(p.Output().size() - before);
    p.Write("41287");
    if (!p.WaitForText(std::string(kPrompt) + " 241287")) return Fail("no echo of the date", p);

    before = p.Output().size();
    const Steady::time_point enter = Steady::now();
    p.Write("\r");
    if (!p.WaitFor([](const EmulatedTerminal& t) {
          return t.RowText(18) == "                    27   28   29   30   31" && t.RowText(22) == "UUDELLEEN (K,e)?";
        }))
      return Fail("no month", p);
    latencies.push_back(std::chrono::duration<double, std::milli>(Steady::now() - enter).count());
    p.Pump(20);
    monthBytes.push_back(p.Output().size() - before);

    if (round == rounds - 1) break;
    p.Write("k\r");
    if (!p.WaitFor([](const EmulatedTerminal& t) { return t.RowText(6) == kPrompt && t.RowText(8).empty(); }))
      return Fail("no prompt again", p);
  }
  p.Write("e\r");
  const ProgramEnd end = p.WaitExit();
  if (!end.exited || end.code != 0) return Fail("the program did not end with 0", p);

  std::printf("bytes for the title screen with the first prompt: %zu\n", titleBytes);
  std::printf("bytes for one typed key (echo): %zu\n", keyBytes.front());
  std::printf("bytes for the month display with the again-question: %zu\n", monthBytes.front());
  std::printf("Enter to the whole month on the screen, %d rounds: median %.3f ms, 90th %.3f ms, max %.3f ms\n",
              rounds, Percentile(latencies, 0.5), Percentile(latencies, 0.9), Percentile(latencies, 1.0));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vuosiko_bench PATH_TO_VUOSIKO [ROUNDS]\n");
    return 2;
  }
  return Run(argv[1], argc > 2 ? std::max(1, std::atoi(argv[2])) : 50) ? 0 : 1;
}
