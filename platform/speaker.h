// A tone at a whole frequency, on until switched off.
#pragma once

#include <cstdint>
#include <vector>

// A tone change to come, `after` microseconds on the clock from the moment of
// the speaker's first announcement (0 Hz: off). One origin for them all keeps
// their distances exact, however late a later announcement is made.
struct ComingChange {
  int64_t after;
  unsigned hertz;
  bool operator==(const ComingChange&) const = default;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void ToneOn(unsigned hertz) = 0;
  virtual void ToneOff() = 0;
  // Tones will come soon: a speaker that needs time to start gets it now.
  virtual void Prepare() {}
  // The changes that follow those announced before, in order, known in
  // advance: each still comes as ToneOn or ToneOff at its moment. A speaker
  // that writes its sound ahead may write them now.
  virtual void Announce(const std::vector<ComingChange>&) {}
  // What was announced and has not come will not: the sound written ahead is
  // dropped at once.
  virtual void DropAnnounced() {}
};
