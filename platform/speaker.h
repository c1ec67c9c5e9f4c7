// A tone at a whole frequency, on until switched off.
#pragma once

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void ToneOn(unsigned hertz) = 0;
  virtual void ToneOff() = 0;
  // Tones will come soon: a speaker that needs time to start gets it now.
  virtual void Prepare() {}
};
