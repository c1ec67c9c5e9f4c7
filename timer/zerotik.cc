#include "timer/zerotik.h"

#include "common/program_exit.h"
#include "timer/big_display.h"
#include "timer/command_line.h"
#include "timer/countdown.h"

namespace {

// Whatever way the program leaves the count-down or the alarm, the tone stops.
struct ToneOffGuard {
  Speaker& speaker;
  ~ToneOffGuard() { speaker.ToneOff(); }
};

}  // namespace

int RunZerotik(Console& con, const std::vector<std::string>& args, LargestBlockProbe probe) {
  try {
    int16_t selection = 1;
    ParseSwitches(con, args, selection);
    uint16_t minutes = 0, seconds = 0;
    ParseTimeArgs(con, args, minutes, seconds);
    const std::unique_ptr<ScreenImage> savedScreen =
        ReserveScreenImage(con, probe, std::string(kTitle), std::string(kVersion), std::string(kDate));
    SaveScreen(con, *savedScreen);
    ToneOffGuard toneOff{con.speaker};
    con.Enter(/*alternateScreen=*/true);
    TimeColumn = BigTextColumn("12345678");
    RunTimer(con, 0, minutes, seconds, static_cast<uint8_t>(selection));
    RestoreScreen(con, *savedScreen);
    throw ProgramExit{0};
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
}
