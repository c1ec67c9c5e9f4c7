// The speaker of a program that sounds no tone of its own: the terminal's
// bell at each tone's start.
#pragma once

#include "platform/linux/sound/platform_speaker.h"
#include "platform/linux/tty_session.h"

class BellSpeaker : public PlatformSpeaker {
 public:
  explicit BellSpeaker(TtySession& session) : session_(session) {}
  void ToneOn(unsigned hertz) override;
  void ToneOff() override { on_ = false; }
  void Hold(bool) override {}

 private:
  TtySession& session_;
  bool on_ = false;
};
