// A square wave on the sound card through ALSA's "default" device. A thread of
// its own writes the samples, so the program never waits for the device. Each
// tone on and off is stamped with the steady clock when it is asked for and
// takes effect at the sample of that moment: the thread writes a stretch of
// samples only once its time has passed (by a millisecond), so it knows every
// change inside it. That pacing by the steady clock also keeps the true
// timeline on a device that never blocks (a file).
//
// Silence costs nothing: once the output has been silent for kIdleMicros the
// device is stopped and the thread sleeps until the next tone, which starts the
// device again with that tone's first sample. Gaps shorter than that are
// written out, so within a melody every change keeps its exact place.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/tty_speaker.h"

struct _snd_pcm;

// A change of the tone (0: off), stamped with the steady clock when it was asked for.
struct ToneChange {
  int64_t at;  // microseconds
  unsigned hertz;
};

class AlsaSpeaker : public PlatformSpeaker {
 public:
  static constexpr unsigned kRate = 48'000;            // samples a second, mono, 16 bits
  static constexpr unsigned kChunkFrames = kRate / 200;  // 5 ms written at a time
  static constexpr int16_t kAmplitude = 6000;
  // Longer than any pause inside the timer's alarms (220 ms in the melody).
  static constexpr int64_t kIdleMicros = 250'000;

  // Null when the device cannot be opened; libasound's own messages are silenced.
  static std::unique_ptr<AlsaSpeaker> Open();
  ~AlsaSpeaker() override;  // the tone off, the samples so far played out

  void ToneOn(unsigned hertz) override { Change(hertz); }
  void ToneOff() override { Change(0); }
  void Hold(bool quiet) override;

 private:
  explicit AlsaSpeaker(_snd_pcm* pcm);
  void Change(unsigned hertz);
  void Push(unsigned hertz);  // a change for the thread, stamped now
  void Play();
  bool PlayRun(int64_t start);
  bool WriteChunk(const int16_t* samples);

  _snd_pcm* pcm_;
  unsigned tone_ = 0;  // as the program set it, for Hold
  bool held_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;      // the idle thread: a tone, or closing
  std::condition_variable progress_;  // Hold: samples written, or idle
  std::deque<ToneChange> events_;     // guarded by mutex_
  bool idle_ = true;                  // guarded: the device stopped, no tone asked for since
  bool stopping_ = false;             // guarded by mutex_
  int64_t stopAt_ = 0;                // guarded by mutex_
  int64_t writtenUntil_ = 0;          // guarded: the moment up to which samples are written
  std::thread thread_;
};
