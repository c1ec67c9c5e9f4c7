// vuosiko: the Finnish perpetual calendar on the controlling terminal.
#include "perpetual/dialogue.h"
#include "platform/run_on_terminal.h"

int main(int argc, char** argv) {
  return RunOnTerminal(argc, argv, TerminalProgramOptions{ClockSteps::Hundredths}, vuosiko::RunVuosiko);
}
