// The real speakers, tried in this order: the PC speaker of a Linux virtual
// console, the sound card through ALSA, and the terminal's bell at each tone's start.
#pragma once

#include <memory>

#include "platform/speaker.h"
#include "platform/tty_session.h"

class PlatformSpeaker : public Speaker {
 public:
  // Quiet while the program is stopped by Ctrl-Z; the tone comes back on fg.
  virtual void Hold(bool quiet) = 0;
};

// The best speaker there is; with wanted false (a program that never sounds a
// tone) no device is opened and the bell stands in.
std::unique_ptr<PlatformSpeaker> OpenSpeaker(TtySession& session, bool wanted);

// The fallback: the terminal's bell once at each tone start.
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
