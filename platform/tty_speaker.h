// The speakers every terminal program has: the interface of the real ones, and
// the terminal's bell at each tone's start, for a program that sounds no tone
// of its own.
#pragma once

#include "platform/speaker.h"
#include "platform/tty_session.h"

class PlatformSpeaker : public Speaker {
 public:
  // Quiet while the program is stopped by Ctrl-Z; the tone comes back on fg.
  virtual void Hold(bool quiet) = 0;
};

// The terminal's bell once at each tone start.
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
