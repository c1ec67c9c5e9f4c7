#include "platform/tty_speaker.h"

void BellSpeaker::ToneOn(unsigned) {
  if (!on_) session_.WriteAll("\a");
  on_ = true;
}

std::unique_ptr<PlatformSpeaker> OpenSpeaker(TtySession& session, bool) {
  return std::make_unique<BellSpeaker>(session);
}
