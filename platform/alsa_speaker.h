// A square wave on the sound card through ALSA's "default" device. A thread of
// its own writes the samples, so the program never waits for the device. Each
// tone on and off is stamped with the steady clock when it is asked for and
// takes effect at the sample of that moment: the thread writes a stretch of
// samples only once its time has passed (and never more than kLatencyMicros
// behind), so it knows every change inside it. That pacing by the steady clock
// also keeps the true timeline on a device that never blocks (a file).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/tty_speaker.h"

struct _snd_pcm;

class AlsaSpeaker : public PlatformSpeaker {
 public:
  static constexpr unsigned kRate = 48'000;            // samples a second, mono, 16 bits
  static constexpr unsigned kChunkFrames = kRate / 200;  // 5 ms written at a time
  static constexpr int16_t kAmplitude = 6000;

  // Null when the device cannot be opened; libasound's own messages are silenced.
  static std::unique_ptr<AlsaSpeaker> Open();
  ~AlsaSpeaker() override;  // the tone off, the samples so far played out

  void ToneOn(unsigned hertz) override { Change(hertz); }
  void ToneOff() override { Change(0); }
  void Hold(bool quiet) override;

  // The steady-clock moment of the first sample (for measurements).
  int64_t StartMicros() const { return start_; }

 private:
  explicit AlsaSpeaker(_snd_pcm* pcm);
  void Change(unsigned hertz);
  void Push(unsigned hertz);  // a change for the thread, stamped now
  void Play();

  struct Event {
    int64_t at;  // steady clock, microseconds
    unsigned hertz;
  };

  _snd_pcm* pcm_;
  int64_t start_ = 0;
  unsigned tone_ = 0;  // as the program set it, for Hold
  bool held_ = false;
  std::mutex mutex_;
  std::deque<Event> events_;  // guarded by mutex_
  bool stopping_ = false;     // guarded by mutex_
  int64_t stopAt_ = 0;        // guarded by mutex_
  std::atomic<int64_t> writtenUntil_{0};  // the moment up to which samples are written
  std::thread thread_;
};
