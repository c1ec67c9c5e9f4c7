#include "platform/linux/sound/alsa_speaker.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

enum class DeviceState { Opening, Ready, Failed };

// What the program's thread and the speaker's thread share. The mutex is never
// held around a call into ALSA, so the program's thread never waits on the device.
struct AlsaShared {
  std::mutex mutex;
  std::condition_variable wake;      // to the idle thread: a change, a start, closing
  std::condition_variable progress;  // from the thread: opened, flushed, finished
  std::deque<ToneChange> changes;    // posted, not yet taken by the thread
  bool runWanted = false;            // start the device even with no change
  int64_t flushTo = 0;               // render up to this moment at once (a hold)
  uint64_t flushAsked = 0, flushDone = 0;
  bool closing = false;
  int64_t closeAt = 0;
  DeviceState state = DeviceState::Opening;
  bool running = false;              // the device plays; the thread wakes each period
  bool finished = false;             // the thread is done with the device
  // When the thread entered a call into ALSA that has not come back (0: none).
  std::atomic<int64_t> busySince{0};
};

namespace {

// libasound would print its complaints on the program's screen.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

void SleepUntil(int64_t micros) {
  const timespec ts{static_cast<time_t>(micros / 1'000'000), static_cast<long>(micros % 1'000'000 * 1000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// A call into ALSA, marked so that the program's thread sees one that does not come back.
template <typename Call>
auto Busy(AlsaShared& s, Call call) {
  s.busySince.store(SteadyMicros());
  auto result = call();
  s.busySince.store(0);
  return result;
}

snd_pcm_uframes_t Frames(const ToneTiming& t, int64_t micros) {
  return static_cast<snd_pcm_uframes_t>(micros * t.rate / 1'000'000);
}

// 16-bit mono at the schedule's rate, in periods of `period`; three of them
// hold `ahead`, a wake-up's lateness and the tail written at the end.
bool Configure(snd_pcm_t* pcm, const ToneTiming& t) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(pcm, hw) < 0) return false;
  snd_pcm_hw_params_set_rate_resample(pcm, hw, 1);
  if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) < 0 ||
      snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0 || snd_pcm_hw_params_set_rate(pcm, hw, t.rate, 0) < 0)
    return false;
  snd_pcm_uframes_t period = Frames(t, t.period), buffer = 3 * period;
  snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
  snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
  if (snd_pcm_hw_params(pcm, hw) < 0) return false;
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  // Playing starts with the first write, which holds `ahead` already.
  return snd_pcm_sw_params_current(pcm, sw) >= 0 && snd_pcm_sw_params_set_start_threshold(pcm, sw, 1) >= 0 &&
         snd_pcm_sw_params(pcm, sw) >= 0;
}

// A chain of plugins that ends in the null plugin, with no file on the way,
// plays to nobody.
bool GoesNowhere(snd_pcm_t* pcm) {
  snd_output_t* out = nullptr;
  if (snd_output_buffer_open(&out) < 0) return false;
  snd_pcm_dump(pcm, out);
  char* text = nullptr;
  const std::string_view dump(text, snd_output_buffer_string(out, &text));
  const bool nowhere = dump.find("Null PCM") != std::string_view::npos && dump.find("File PCM") == std::string_view::npos;
  snd_output_close(out);
  return nowhere;
}

snd_pcm_t* OpenDevice(AlsaShared& s, const ToneTiming& t) {
  return Busy(s, [&]() -> snd_pcm_t* {
    snd_lib_error_set_handler(Quiet);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    if (!Configure(pcm, t) || GoesNowhere(pcm)) {
      snd_pcm_close(pcm);
      return nullptr;
    }
    return pcm;
  });
}

// Ahead of the program's thread and of the machine's load, where the system
// allows it; a lower priority (no permission) only makes dropouts likelier.
void AskForRealTime() {
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 9;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

class Feeder {
 public:
  Feeder(std::shared_ptr<AlsaShared> shared, snd_pcm_t* pcm) : s_(std::move(shared)), pcm_(pcm) {
    backlog_.reserve(schedule_.Timing().rate);  // a second's room: no allocation while playing
  }
  void Run();

 private:
  bool Write(int64_t now);
  void Publish(bool running, uint64_t flushed);
  bool Fail();

  std::shared_ptr<AlsaShared> s_;
  snd_pcm_t* pcm_;
  ToneSchedule schedule_;
  std::vector<int16_t> backlog_;  // rendered, not yet taken by the device
  int64_t takenAt_ = 0;           // when the device last took all it was given
};

void Feeder::Publish(bool running, uint64_t flushed) {
  std::lock_guard lock(s_->mutex);
  s_->running = running;
  s_->flushDone = flushed;
  s_->progress.notify_all();
}

bool Feeder::Fail() {
  std::lock_guard lock(s_->mutex);
  s_->state = DeviceState::Failed;
  s_->running = false;
  s_->changes.clear();
  s_->progress.notify_all();
  return false;
}

// Gives the device what it takes of the backlog, without waiting. False when it failed.
bool Feeder::Write(int64_t now) {
  size_t done = 0;
  while (done < backlog_.size()) {
    const snd_pcm_sframes_t n = Busy(*s_, [&] { return snd_pcm_writei(pcm_, backlog_.data() + done, backlog_.size() - done); });
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == -EAGAIN || n == 0) {
      break;
    } else if (n == -EPIPE || n == -ESTRPIPE) {  // ran dry, or suspended: start again
      if (Busy(*s_, [&] { return snd_pcm_recover(pcm_, static_cast<int>(n), 1); }) < 0) return false;
      // With `ahead` of silence first, or it would run dry again at once (a
      // device whose clock runs fast): the sound comes that much later from now on.
      const size_t ahead = Frames(schedule_.Timing(), schedule_.Timing().ahead), left = backlog_.size() - done;
      if (left < ahead) backlog_.insert(backlog_.begin() + static_cast<std::ptrdiff_t>(done), ahead - left, int16_t{0});
    } else {
      return false;
    }
  }
  backlog_.erase(backlog_.begin(), backlog_.begin() + static_cast<std::ptrdiff_t>(done));
  if (backlog_.empty()) takenAt_ = now;
  return now - takenAt_ <= AlsaSpeaker::kStallMicros;  // a device that takes nothing has failed
}

void Feeder::Run() {
  const ToneTiming& t = schedule_.Timing();
  int64_t wakeAt = 0;
  for (;;) {
    bool closing = false;
    int64_t flushTo = 0, closeAt = 0;
    uint64_t flushAsked = 0;
    // While playing, the thread sleeps on the clock alone, so that its
    // wake-up waits on no other thread; a hold or the end is seen a period later at most.
    if (schedule_.Running()) SleepUntil(wakeAt);
    {
      std::unique_lock lock(s_->mutex);
      if (!schedule_.Running())
        s_->wake.wait(lock, [&] { return s_->closing || s_->runWanted || !s_->changes.empty(); });
      for (const ToneChange& c : s_->changes) schedule_.Post(c);
      s_->changes.clear();
      s_->runWanted = false;
      closing = s_->closing;
      closeAt = s_->closeAt;
      flushTo = std::exchange(s_->flushTo, 0);
      flushAsked = s_->flushAsked;
    }
    const int64_t now = SteadyMicros();
    if (!schedule_.Running()) {
      if (closing) return;
      if (Busy(*s_, [&] { return snd_pcm_prepare(pcm_); }) < 0) {
        Fail();
        return;
      }
      schedule_.Start(now);
      backlog_.clear();
      takenAt_ = now;
      wakeAt = now;
    } else if (schedule_.Behind(now)) {
      // Woken too late: the device has run dry, and what it holds is past.
      Busy(*s_, [&] { return snd_pcm_drop(pcm_); });
      if (Busy(*s_, [&] { return snd_pcm_prepare(pcm_); }) < 0) {
        Fail();
        return;
      }
      schedule_.SkipTo(now);
      backlog_.clear();
    }
    // A hold or the end renders ahead: the last change, and silence after it.
    size_t frames = schedule_.Due(now);
    if (flushTo != 0) frames = std::max(frames, schedule_.FramesUntil(std::max(flushTo, schedule_.Time()) + t.tail));
    if (closing) frames = std::max(frames, schedule_.FramesUntil(std::max(closeAt, schedule_.Time()) + t.tail));
    const size_t from = backlog_.size();
    backlog_.resize(from + frames);
    schedule_.Render(backlog_.data() + from, frames);
    if (!Write(now)) {
      Fail();
      return;
    }
    if (closing) {
      // The device may still hold the tail of a tone: it goes, and with it the sound.
      Busy(*s_, [&] { return snd_pcm_drop(pcm_); });
      return;
    }
    const bool stop = schedule_.Quiet();
    if (stop) {
      Busy(*s_, [&] { return snd_pcm_drop(pcm_); });  // it holds nothing but silence
      schedule_.Stop();
    }
    Publish(!stop, flushAsked);
    wakeAt += t.period;
    if (wakeAt <= now) wakeAt = now + t.period;
  }
}

// The speaker's thread: opens the device, feeds it, closes it.
void Feed(std::shared_ptr<AlsaShared> s) {
  pthread_setname_np(pthread_self(), AlsaSpeaker::kThreadName);
  AskForRealTime();
  snd_pcm_t* pcm = OpenDevice(*s, ToneTiming{});
  bool ready = false;
  {
    std::lock_guard lock(s->mutex);
    // An opening that took too long has been given up meanwhile.
    if (s->state == DeviceState::Opening) s->state = pcm ? DeviceState::Ready : DeviceState::Failed;
    ready = s->state == DeviceState::Ready;
    s->progress.notify_all();
  }
  if (ready) Feeder(s, pcm).Run();
  if (pcm) Busy(*s, [&] { return snd_pcm_close(pcm); });
  std::lock_guard lock(s->mutex);
  s->running = false;
  s->finished = true;
  s->progress.notify_all();
}

}  // namespace

std::unique_ptr<AlsaSpeaker> AlsaSpeaker::Open(Stamp stamp) {
  std::unique_ptr<AlsaSpeaker> speaker(new AlsaSpeaker(std::make_shared<AlsaShared>(), std::move(stamp)));
  // The thread takes no signals: they are for the program's own waits.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  speaker->thread_ = std::thread(Feed, speaker->shared_);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return speaker;
}

AlsaSpeaker::AlsaSpeaker(std::shared_ptr<AlsaShared> shared, Stamp stamp)
    : shared_(std::move(shared)), stamp_(std::move(stamp)) {}

AlsaSpeaker::~AlsaSpeaker() {
  const int64_t at = stamp_();
  const bool stuck = Failed();  // a failed device is not waited for
  std::unique_lock lock(shared_->mutex);
  if (posted_ != 0) shared_->changes.push_back({at, 0});
  shared_->closing = true;
  shared_->closeAt = at;
  shared_->wake.notify_one();
  if (!stuck)
    shared_->progress.wait_for(lock, std::chrono::microseconds(kCloseMicros), [&] { return shared_->finished; });
  const bool finished = shared_->finished;
  lock.unlock();
  if (finished)
    thread_.join();
  else
    thread_.detach();  // stuck in the device: it ends with the process
}

void AlsaSpeaker::Post(int64_t at, unsigned hertz) {
  if (hertz == posted_) return;
  posted_ = hertz;
  std::lock_guard lock(shared_->mutex);
  if (shared_->state == DeviceState::Failed) return;
  shared_->changes.push_back({at, hertz});
  // A playing thread takes the change at its next wake-up, in time for its sample.
  if (!shared_->running) shared_->wake.notify_one();
}

void AlsaSpeaker::Change(unsigned hertz) {
  tone_ = hertz;
  if (!held_) Post(stamp_(), hertz);
}

void AlsaSpeaker::Prepare() {
  std::lock_guard lock(shared_->mutex);
  shared_->runWanted = true;
  shared_->wake.notify_one();
}

void AlsaSpeaker::Hold(bool quiet) {
  held_ = quiet;
  const int64_t at = stamp_();
  Post(at, quiet ? 0 : tone_);
  if (!quiet || Failed()) return;
  // The whole process stops next: the thread writes the silence first.
  std::unique_lock lock(shared_->mutex);
  if (!shared_->running) return;
  shared_->flushTo = at;
  const uint64_t asked = ++shared_->flushAsked;
  shared_->wake.notify_one();
  shared_->progress.wait_for(lock, std::chrono::milliseconds(50),
                             [&] { return !shared_->running || shared_->flushDone >= asked; });
}

bool AlsaSpeaker::Failed() {
  const int64_t busy = shared_->busySince.load();
  const bool stuck = busy != 0 && SteadyMicros() - busy > kStallMicros;
  std::lock_guard lock(shared_->mutex);
  if (stuck && shared_->state != DeviceState::Failed) {
    // For good: a call that comes back after all finds the speaker closing.
    shared_->state = DeviceState::Failed;
    shared_->closing = true;
    shared_->wake.notify_one();
  }
  return shared_->state == DeviceState::Failed;
}

bool AlsaSpeaker::Ready(int64_t micros) {
  if (Failed()) return false;
  std::unique_lock lock(shared_->mutex);
  shared_->progress.wait_for(lock, std::chrono::microseconds(micros),
                             [&] { return shared_->state != DeviceState::Opening; });
  return shared_->state == DeviceState::Ready;
}
