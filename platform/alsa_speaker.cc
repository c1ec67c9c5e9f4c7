#include "platform/alsa_speaker.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <vector>

namespace {

// libasound would print its complaints on the program's screen.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// The moment of sample n of a run whose first sample is at start.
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

// The square wave, following the changes as the samples reach them.
struct Wave {
  std::deque<ToneChange> pending;  // changes the samples have not reached yet
  unsigned hertz = 0;
  uint64_t phase = 0;     // where in the wave's period, in 1 / kRate of it per unit of hertz
  int64_t quietFrom = 0;  // the moment the present silence began

  // Samples first to first + n of a run whose first sample is at start.
  void Fill(int16_t* out, unsigned n, int64_t start, uint64_t first) {
    for (unsigned i = 0; i < n; ++i) {
      const int64_t at = SampleMicros(start, first + i);
      while (!pending.empty() && pending.front().at <= at) {
        const unsigned next = pending.front().hertz;
        pending.pop_front();
        if (next != hertz) phase = 0;  // each tone starts at the top of its wave
        if (next == 0 && hertz != 0) quietFrom = at;
        hertz = next;
      }
      if (hertz == 0) {
        out[i] = 0;
        continue;
      }
      // The phase accumulator: exactly `hertz` periods in every kRate samples.
      constexpr int16_t kHigh = AlsaSpeaker::kAmplitude;
      out[i] = phase < AlsaSpeaker::kRate / 2 ? kHigh : static_cast<int16_t>(-kHigh);
      phase = (phase + hertz) % AlsaSpeaker::kRate;
    }
  }
};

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
  speaker->thread_ = std::thread(&AlsaSpeaker::Play, speaker.get());
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return speaker;
}

AlsaSpeaker::AlsaSpeaker(_snd_pcm* pcm) : pcm_(pcm) {}

AlsaSpeaker::~AlsaSpeaker() {
  {
    std::lock_guard lock(mutex_);
    const int64_t now = SteadyMicros();
    if (!idle_) events_.push_back({now, 0});
    stopping_ = true;
    stopAt_ = now;
  }
  wake_.notify_one();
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
  std::unique_lock lock(mutex_);
  progress_.wait_for(lock, std::chrono::milliseconds(50),
                     [&] { return idle_ || writtenUntil_ >= asked + kTailMicros; });
}

void AlsaSpeaker::Push(unsigned hertz) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (idle_ && hertz == 0) return;  // silent already
    wake = idle_;
    idle_ = false;
    events_.push_back({SteadyMicros(), hertz});
  }
  if (wake) wake_.notify_one();
}

void AlsaSpeaker::Play() {
  for (;;) {
    int64_t start = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !events_.empty(); });
      if (events_.empty()) return;  // closing, with nothing to play
      start = events_.front().at;   // the tone that ends the idle time starts the run
    }
    if (!PlayRun(start)) return;
  }
}

// Plays from the moment start on until the output has been silent for
// kIdleMicros (true: the device is stopped, the thread goes idle) or the
// speaker closes (false).
bool AlsaSpeaker::PlayRun(int64_t start) {
  std::vector<int16_t> chunk(kChunkFrames);
  Wave wave;
  wave.quietFrom = start;
  uint64_t written = 0;  // samples of this run so far
  snd_pcm_prepare(pcm_);
  for (;;) {
    SleepUntil(SampleMicros(start, written + kChunkFrames) + kSettleMicros);
    bool stopping = false;
    int64_t stopAt = 0;
    {
      std::lock_guard lock(mutex_);
      wave.pending.insert(wave.pending.end(), events_.begin(), events_.end());
      events_.clear();
      stopping = stopping_;
      stopAt = stopAt_;
    }
    const int64_t now = SteadyMicros();
    if (now - SampleMicros(start, written) > kMaxBehindMicros) {  // skip to the present
      written = static_cast<uint64_t>(now - start) * kRate / 1'000'000 - kChunkFrames;
      snd_pcm_drop(pcm_);  // what the device still holds is the past too
      snd_pcm_prepare(pcm_);
    }
    // Every stretch whose time has passed, so the samples keep up with the clock;
    // none past kIdleMicros of silence, so the idle time starts at its sample.
    bool quiet = false;
    while (!quiet && SampleMicros(start, written + kChunkFrames) + kSettleMicros <= now) {
      wave.Fill(chunk.data(), kChunkFrames, start, written);
      if (!WriteChunk(chunk.data())) {  // the device failed: silence until the next tone tries again
        std::lock_guard lock(mutex_);
        events_.clear();
        idle_ = true;
        progress_.notify_all();
        return !stopping_;
      }
      written += kChunkFrames;
      if (stopping && SampleMicros(start, written) >= stopAt + kTailMicros) {
        snd_pcm_drain(pcm_);
        return false;
      }
      quiet = wave.hertz == 0 && wave.pending.empty() && SampleMicros(start, written) - wave.quietFrom >= kIdleMicros;
    }
    const int64_t until = SampleMicros(start, written);
    bool idle = false;
    {
      std::lock_guard lock(mutex_);
      writtenUntil_ = until;
      idle = quiet && events_.empty() && !stopping_;
      if (idle) idle_ = true;
      progress_.notify_all();
    }
    if (idle) {
      snd_pcm_drop(pcm_);  // it holds nothing but silence
      return true;
    }
  }
}

bool AlsaSpeaker::WriteChunk(const int16_t* samples) {
  for (unsigned off = 0; off < kChunkFrames;) {
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples + off, kChunkFrames - off);
    if (n >= 0)
      off += static_cast<unsigned>(n);
    else if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0)
      return false;
  }
  return true;
}
