// A tone at a whole frequency, on until switched off.
#pragma once

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void ToneOn(unsigned hertz) = 0;
  virtual void ToneOff() = 0;
};
