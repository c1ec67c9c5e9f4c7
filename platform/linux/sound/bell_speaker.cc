#include "platform/linux/sound/bell_speaker.h"

void BellSpeaker::ToneOn(unsigned) {
  if (!on_) session_.Bell();
  on_ = true;
}
