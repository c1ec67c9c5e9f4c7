// zerotik: a full-screen count-down timer with an alarm at zero.
#include "platform/run_on_terminal.h"
#include "platform/sound_speaker.h"
#include "timer/zerotik.h"

namespace {

int Zerotik(Console& con, const std::vector<std::string>& args) { return RunZerotik(con, args); }

}  // namespace

int main(int argc, char** argv) {
  TerminalProgramOptions options;
  options.clockSteps = ClockSteps::PcTicks;  // the alarms' rhythms were made for the PC clock
  options.speaker = OpenSoundSpeaker;
  return RunOnTerminal(argc, argv, options, Zerotik);
}
