#include "platform/tty_speaker.h"

#include <sys/ioctl.h>

#include <algorithm>

#if __has_include(<linux/kd.h>)
#include <linux/kd.h>
#endif

#include "platform/alsa_speaker.h"
#include "platform/signal_watch.h"

namespace {

#ifdef KIOCSOUND
// The PC speaker of a Linux virtual console: the timer chip's divisor of its
// 1193180 Hz clock, through the console's tone ioctl.
class ConsoleSpeaker : public PlatformSpeaker {
 public:
  explicit ConsoleSpeaker(int fd) : fd_(fd) { SetCrashSpeakerFd(fd); }
  ~ConsoleSpeaker() override {
    Sound(0);
    SetCrashSpeakerFd(-1);
  }
  void ToneOn(unsigned hertz) override {
    tone_ = hertz;
    if (!held_) Sound(hertz);
  }
  void ToneOff() override { ToneOn(0); }
  void Hold(bool quiet) override {
    held_ = quiet;
    Sound(quiet ? 0 : tone_);
  }

  // Whether fd is a virtual console that lets us sound its speaker.
  static bool Usable(int fd) {
    char type = 0;
    return ioctl(fd, KDGKBTYPE, &type) == 0 && ioctl(fd, KIOCSOUND, 0) == 0;
  }

 private:
  void Sound(unsigned hertz) {
    const unsigned long divisor = hertz == 0 ? 0 : std::min(65535UL, std::max(1UL, 1'193'180UL / hertz));
    ioctl(fd_, KIOCSOUND, divisor);
  }
  int fd_;
  unsigned tone_ = 0;
  bool held_ = false;
};
#endif

}  // namespace

void BellSpeaker::ToneOn(unsigned) {
  if (!on_) session_.Bell();
  on_ = true;
}

std::unique_ptr<PlatformSpeaker> OpenSpeaker(TtySession& session, bool wanted) {
  if (wanted) {
#ifdef KIOCSOUND
    if (ConsoleSpeaker::Usable(session.Fd())) return std::make_unique<ConsoleSpeaker>(session.Fd());
#endif
    if (std::unique_ptr<AlsaSpeaker> alsa = AlsaSpeaker::Open()) return alsa;
  }
  return std::make_unique<BellSpeaker>(session);
}
