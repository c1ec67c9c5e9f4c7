#include "platform/alsa_speaker.h"

#include <alsa/asoundlib.h>

#include <csignal>
#include <ctime>
#include <vector>

namespace {

// libasound would print its complaints on the program's screen.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// The moment of sample n of a stream whose first sample is at start.
int64_t SampleMicros(int64_t start, uint64_t n) {
  return start + static_cast<int64_t>(n * 1'000'000 / AlsaSpeaker::kRate);
}

void SleepUntil(int64_t micros) {
  timespec ts{static_cast<time_t>(micros / 1'000'000), static_cast<long>(micros % 1'000'000 * 1000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// A stretch is written this long after its last sample's moment, so that a
// change asked for just before that moment is surely in the queue.
constexpr int64_t kSettleMicros = 1'000;
// Further behind than this (the process was stopped, the machine slept) the
// thread skips ahead instead of playing the past.
constexpr int64_t kMaxBehindMicros = 200'000;
// Silence written after the last tone off before the device is let go (or the process stops).
constexpr int64_t kTailMicros = 5'000;

}  // namespace

std::unique_ptr<AlsaSpeaker> AlsaSpeaker::Open() {
  snd_lib_error_set_handler(Quiet);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, 20'000) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  std::unique_ptr<AlsaSpeaker> speaker(new AlsaSpeaker(pcm));
  // The thread takes no signals: they are for the program's own waits.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  speaker->start_ = SteadyMicros();
  speaker->thread_ = std::thread(&AlsaSpeaker::Play, speaker.get());
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return speaker;
}

AlsaSpeaker::AlsaSpeaker(_snd_pcm* pcm) : pcm_(pcm) {}

AlsaSpeaker::~AlsaSpeaker() {
  {
    std::lock_guard lock(mutex_);
    events_.push_back({SteadyMicros(), 0});
    stopping_ = true;
    stopAt_ = events_.back().at;
  }
  if (thread_.joinable()) thread_.join();
  snd_pcm_close(pcm_);
}

void AlsaSpeaker::Change(unsigned hertz) {
  tone_ = hertz;
  if (!held_) Push(hertz);
}

void AlsaSpeaker::Hold(bool quiet) {
  held_ = quiet;
  Push(quiet ? 0 : tone_);
  if (!quiet) return;
  // The whole process stops next: let the thread write the silence first.
  const int64_t asked = SteadyMicros();
  while (writtenUntil_.load() < asked + kTailMicros && SteadyMicros() - asked < 50'000) SleepUntil(SteadyMicros() + 1'000);
}

void AlsaSpeaker::Push(unsigned hertz) {
  const int64_t now = SteadyMicros();
  std::lock_guard lock(mutex_);
  events_.push_back({now, hertz});
}

void AlsaSpeaker::Play() {
  std::vector<int16_t> chunk(kChunkFrames);
  std::deque<Event> pending;  // changes not yet reached by the samples
  uint64_t written = 0;       // samples so far
  unsigned hertz = 0;
  uint64_t phase = 0;  // where in the wave's period, in 1 / kRate of it per unit of hertz
  for (;;) {
    SleepUntil(SampleMicros(start_, written + kChunkFrames) + kSettleMicros);
    bool stopping = false;
    int64_t stopAt = 0;
    {
      std::lock_guard lock(mutex_);
      pending.insert(pending.end(), events_.begin(), events_.end());
      events_.clear();
      stopping = stopping_;
      stopAt = stopAt_;
    }
    const int64_t now = SteadyMicros();
    if (now - SampleMicros(start_, written) > kMaxBehindMicros) {  // skip to the present
      written = static_cast<uint64_t>(now - start_) * kRate / 1'000'000 - kChunkFrames;
      snd_pcm_drop(pcm_);  // what the device still holds is the past too
      snd_pcm_prepare(pcm_);
    }
    // Every stretch whose time has passed, so the samples keep up with the clock.
    while (SampleMicros(start_, written + kChunkFrames) + kSettleMicros <= now) {
      for (unsigned i = 0; i < kChunkFrames; ++i) {
        const int64_t at = SampleMicros(start_, written + i);
        while (!pending.empty() && pending.front().at <= at) {
          if (pending.front().hertz != hertz) phase = 0;  // each tone starts at the top of its wave
          hertz = pending.front().hertz;
          pending.pop_front();
        }
        if (hertz == 0) {
          chunk[i] = 0;
          continue;
        }
        // The phase accumulator: exactly `hertz` periods in every kRate samples.
        chunk[i] = phase < kRate / 2 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
        phase = (phase + hertz) % kRate;
      }
      for (unsigned off = 0; off < kChunkFrames;) {
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, chunk.data() + off, kChunkFrames - off);
        if (n >= 0)
          off += static_cast<unsigned>(n);
        else if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0)
          return;  // the device is gone: silence is all that is left
      }
      written += kChunkFrames;
      writtenUntil_ = SampleMicros(start_, written);
      if (stopping && SampleMicros(start_, written) >= stopAt + kTailMicros) {
        snd_pcm_drain(pcm_);
        return;
      }
    }
  }
}
