// The sound card speaker, heard through ALSA's file plugin: the test's own
// ALSA configuration sends the "default" device into a file. That sink never
// blocks, so the timeline in the file is the speaker's own pacing. An idle
// speaker writes nothing; each run of the device starts with the latency's
// worth of silence before the change that started it.
//
// The tests stamp each change with its planned moment, as the program's clock
// does, so every change must land on its exact sample.
#include "platform/linux/sound/alsa_speaker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/audio_capture.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr double kSamplesPerMs = AlsaSpeaker::kRate / 1000.0;
const ToneTiming kTiming;

// A speaker whose changes carry the moment the test planned for them.
struct Planned {
  std::shared_ptr<std::atomic<int64_t>> at = std::make_shared<std::atomic<int64_t>>(0);
  std::unique_ptr<AlsaSpeaker> speaker = AlsaSpeaker::Open([at = at] { return at->load(); });

  // The change at moment `micros`, asked for `lateMicros` after it; returns
  // how long after `micros` the speaker had it (the sleep may overrun).
  int64_t Set(unsigned hertz, int64_t micros, int64_t lateMicros = 0) {
    SleepUntil(micros + lateMicros);
    at->store(micros);
    if (hertz)
      speaker->ToneOn(hertz);
    else
      speaker->ToneOff();
    return SteadyMicros() - micros;
  }
  static void SleepUntil(int64_t micros) {
    const int64_t now = SteadyMicros();
    if (micros > now) std::this_thread::sleep_for(std::chrono::microseconds(micros - now));
  }
};

// A change lands on its sample only when it reaches the speaker within the
// schedule's settle time of its stamp (less a millisecond for the thread's
// own reading of the clock). A run in which the test's thread overslept that
// (a busy machine) says nothing about the speaker: it is played again, a few
// times at most.
const int64_t kOnTime = kTiming.settle - 1000;
constexpr int kAttempts = 5;

std::string Describe(const Segment& seg) {
  return "found samples " + std::to_string(seg.begin) + " to " + std::to_string(seg.end) + " at " +
         std::to_string(seg.hertz) + " Hz";
}

// The process's threads.
std::set<std::string> Threads() {
  std::set<std::string> ids;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ids.insert(task.path().filename());
  return ids;
}

// How often the given threads have been switched in and out: a thread that
// sleeps until it is needed adds nothing.
long Switches(const std::set<std::string>& threads) {
  long sum = 0;
  for (const std::string& id : threads) {
    std::ifstream status("/proc/self/task/" + id + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.find("voluntary_ctxt_switches:") == 0) sum += std::stol(line.substr(line.find(':') + 1));
  }
  return sum;
}

// Each change on its own sample: a change's distance from the first tone in
// the file is exactly its planned distance, also for a change posted a little
// late (within the schedule's settle time). The first tone sounds the
// schedule's latency after its stamp.
TEST(AlsaSpeaker, ChangesOnTheirPlannedSamples) {
  struct Step {
    unsigned hertz;  // 0: tone off
    int ms;          // until the next step
    int lateMicros;  // how late the change is asked for
  };
  const Step steps[] = {{440, 200, 0}, {0, 100, 0},    {659, 150, 3000}, {392, 120, 0}, {0, 20, 0},
                        {1000, 40, 0}, {0, 60, 2000}, {261, 300, 0},    {0, 50, 0}};
  std::vector<int64_t> planned;
  std::vector<int16_t> samples;
  int64_t firstLate = 0;  // how late the first tone reached the speaker
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    AudioCapture capture;
    planned.clear();
    bool onTime = true;
    {
      Planned p;
      ASSERT_TRUE(p.speaker->Ready(1'000'000));  // opened: the first tone does not wait for it
      int64_t at = SteadyMicros() + 50'000;
      for (const Step& s : steps) {
        const int64_t late = p.Set(s.hertz, at, s.lateMicros);
        if (planned.empty()) firstLate = late;
        onTime = onTime && late <= kOnTime;
        planned.push_back(at);
        at += s.ms * 1000;
      }
      Planned::SleepUntil(at);
    }
    samples = capture.Samples();
    if (onTime) break;
  }
  const Segment first = FindSegment(samples, 0, samples.size(), 440);
  // The run started when the thread woke for the first tone: within a period
  // of the moment the tone reached it, which is a little after its stamp.
  EXPECT_LE(first.begin, kTiming.Latency() * kSamplesPerMs / 1000) << Describe(first);
  EXPECT_GE(first.begin, (kTiming.Latency() - firstLate - kTiming.period) * kSamplesPerMs / 1000) << Describe(first);

  auto sampleOf = [&](int64_t micros) {
    return static_cast<double>(first.begin) + static_cast<double>(micros - planned[0]) * kSamplesPerMs / 1000;
  };
  for (size_t i = 0; i + 1 < planned.size(); ++i) {
    const Step& s = steps[i];
    const size_t from = static_cast<size_t>(sampleOf(planned[i])) - 2, to = static_cast<size_t>(sampleOf(planned[i + 1])) + 2;
    ASSERT_LT(to, samples.size());
    const Segment seg = FindSegment(samples, from, to, s.hertz);
    const std::string label = "step " + std::to_string(i) + " (" + std::to_string(s.hertz) + " Hz): " + Describe(seg);
    if (s.hertz) {
      EXPECT_NEAR(seg.hertz, s.hertz, 1.0) << label;
    }
    // A tone straight after another shows no clear edge: only its frequency is checked.
    const bool afterTone = i > 0 && s.hertz && steps[i - 1].hertz, beforeTone = s.hertz && steps[i + 1].hertz;
    if (afterTone) continue;
    EXPECT_NEAR(static_cast<double>(seg.begin), sampleOf(planned[i]), 1.0) << label;
    if (beforeTone) continue;
    // A tone ends with its last full period, up to one period before the change.
    const double slack = s.hertz ? kSamplesPerMs * 1000 / s.hertz : 1.0;
    EXPECT_LE(static_cast<double>(seg.end), sampleOf(planned[i + 1]) + 1.0) << label;
    EXPECT_GE(static_cast<double>(seg.end), sampleOf(planned[i + 1]) - slack - 1.0) << label;
  }
}

// A tone after a long silence: the device was let go and the thread slept;
// the tone starts the device again, the latency after its stamp, and every
// length and gap stays exact.
TEST(AlsaSpeaker, IdleThenRestart) {
  constexpr int64_t kTone = 200'000, kGap = 20'000, kPause = 700'000;
  // What one run shows.
  struct Played {
    long unusedWakes = 0, idleWakes = 0;
    double perSecond = 0;    // wake-ups while playing
    double outMs = 0;        // until the tone after the idle time reached the file
    int64_t lateA = 0, lateB = 0;  // how late each run's first tone reached the speaker
    bool onTime = true;
    size_t firstRun = 0;
    std::vector<int16_t> samples;
  };
  auto play = [&](Played& r) {
    AudioCapture capture;
    const std::set<std::string> before = Threads();
    Planned p;
    std::set<std::string> speakerThread;  // the one Open started
    for (const std::string& id : Threads())
      if (!before.count(id)) speakerThread.insert(id);
    ASSERT_EQ(speakerThread.size(), 1u);
    ASSERT_TRUE(p.speaker->Ready(1'000'000));
    auto set = [&](unsigned hertz, int64_t micros) {
      const int64_t late = p.Set(hertz, micros);
      r.onTime = r.onTime && late <= kOnTime;
      return late;
    };

    // Open, with no tone yet: nothing written, no wake-ups.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long openedSwitches = Switches(speakerThread);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(capture.SamplesSoFar(), 0u);
    r.unusedWakes = Switches(speakerThread) - openedSwitches;

    const int64_t a = SteadyMicros() + 10'000;
    r.lateA = set(440, a);
    set(0, a + kTone);
    // Playing: one wake-up a period, no more.
    const long playing = Switches(speakerThread);
    Planned::SleepUntil(a + kTone + 100'000);
    r.perSecond = static_cast<double>(Switches(speakerThread) - playing) / 0.3;
    // Idle some time after the silence began: the thread no longer wakes.
    Planned::SleepUntil(a + kTone + AlsaSpeaker::kIdleMicros + 150'000);
    const long idleSwitches = Switches(speakerThread);
    Planned::SleepUntil(a + kTone + kPause);
    r.idleWakes = Switches(speakerThread) - idleSwitches;
    r.firstRun = capture.SamplesSoFar();

    // The next tone: how soon its first samples leave for the device.
    const int64_t b = SteadyMicros();
    r.lateB = set(659, b);
    while (capture.SamplesSoFar() == r.firstRun && SteadyMicros() - b < kTone)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    r.outMs = static_cast<double>(SteadyMicros() - b) / 1000;
    set(0, b + kTone);
    set(392, b + kTone + kGap);
    set(0, b + 2 * kTone + kGap);
    Planned::SleepUntil(b + 2 * kTone + kGap + 50'000);
    p.speaker.reset();
    r.samples = capture.Samples();
  };
  Played r;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    r = {};
    play(r);
    if (HasFatalFailure()) return;
    if (r.onTime) break;
  }
  EXPECT_LE(r.unusedWakes, 1) << "the thread of an unused speaker woke";
  EXPECT_LE(r.perSecond, 1e6 / static_cast<double>(kTiming.period) + 10) << "wake-ups a second while playing";
  EXPECT_LE(r.idleWakes, 1) << "the thread of an idle speaker woke";

  // The file plugin writes what exceeds the device's buffer (three periods),
  // so the file sees the run's first samples a buffer after they were written.
  EXPECT_LT(r.outMs, 4.0 * static_cast<double>(kTiming.period) / 1000 + 40) << "the tone after the idle time reached the file late";

  const std::vector<int16_t>& samples = r.samples;
  const size_t firstRun = r.firstRun;
  ASSERT_GT(samples.size(), firstRun + 2 * (kTone + kGap) * kSamplesPerMs / 1000);
  const Segment toneA = FindSegment(samples, 0, firstRun, 440);
  const Segment pause = FindSegment(samples, toneA.end, firstRun, 0);
  const Segment toneB = FindSegment(samples, firstRun, samples.size(), 659);
  const Segment gap = FindSegment(samples, toneB.end, toneB.end + 2 * kGap * kSamplesPerMs / 1000, 0);
  const Segment toneC = FindSegment(samples, gap.end, samples.size(), 392);

  struct Expected {
    const char* what;
    const Segment& seg;
    double hertz;
    int64_t micros;  // planned length
  };
  const Expected expected[] = {
      {"first tone", toneA, 440, kTone},
      {"tone after the idle time", toneB, 659, kTone},
      {"gap", gap, 0, kGap},
      {"last tone", toneC, 392, kTone},
  };
  for (const Expected& e : expected) {
    const std::string label = std::string(e.what) + ": " + Describe(e.seg);
    EXPECT_NEAR(e.seg.hertz, e.hertz, 1.0) << label;
    // Within a period of the wave (the last one may be cut) and a sample.
    const double slack = e.hertz ? kSamplesPerMs * 1000 / e.hertz + 1 : 1;
    EXPECT_NEAR(static_cast<double>(e.seg.end - e.seg.begin), static_cast<double>(e.micros) * kSamplesPerMs / 1000, slack)
        << label;
  }
  // Each run starts with the latency's silence, less the time until the
  // thread woke for its tone (within a period of the tone reaching it); the
  // first was let go after `idle` of silence (checked at a wake-up) rather
  // than fed the whole pause.
  const double latency = static_cast<double>(kTiming.Latency()) * kSamplesPerMs / 1000;
  auto shortest = [&](int64_t late) { return latency - static_cast<double>(late + kTiming.period) * kSamplesPerMs / 1000; };
  EXPECT_LE(static_cast<double>(toneA.begin), latency) << Describe(toneA);
  EXPECT_GE(static_cast<double>(toneA.begin), shortest(r.lateA)) << Describe(toneA);
  EXPECT_LE(static_cast<double>(toneB.begin - firstRun), latency) << Describe(toneB);
  EXPECT_GE(static_cast<double>(toneB.begin - firstRun), shortest(r.lateB)) << Describe(toneB);
  EXPECT_EQ(pause.end, firstRun) << Describe(pause);
  const double pauseMs = static_cast<double>(pause.end - pause.begin) / kSamplesPerMs;
  EXPECT_GE(pauseMs, AlsaSpeaker::kIdleMicros / 1000.0 - 1) << Describe(pause);
  EXPECT_LE(pauseMs, (AlsaSpeaker::kIdleMicros + kTiming.period) / 1000.0 + 2) << Describe(pause);
}

// Devices that go nowhere or stop making progress: the speaker says it failed
// soon (well under a second), and closing it never waits on the device.
TEST(AlsaSpeaker, FailingDevices) {
  const ScratchDir dir("failing-sound");
  const std::string fifo = dir.Path() + "/fifo", config = dir.Path() + "/asound.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto fileInto = [](const std::string& path) {
    return "pcm.!default { type plug slave.pcm { type file slave.pcm { type null } file \"" + path +
           "\" format \"raw\" } }\n";
  };
  struct Case {
    const char* label;
    std::string config;
    bool readerOpen;    // the FIFO has a reader (that never reads)
    bool failsAtOpen;   // known when the opening ends
  };
  const Case cases[] = {
      {"null plugin", "pcm.!default { type null }\n", false, true},
      {"plug into the null plugin", "pcm.!default { type plug slave.pcm { type null } }\n", false, true},
      {"no such device", "pcm.!default { type hw card 99 }\n", false, true},
      {"FIFO with no reader", fileInto(fifo), false, false},
      {"FIFO whose reader never reads", fileInto(fifo), true, false},
      {"/dev/full", fileInto("/dev/full"), false, false},
  };
  for (const Case& c : cases) {
    std::ofstream(config, std::ios::trunc) << c.config;
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    const int reader = c.readerOpen ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    auto speaker = AlsaSpeaker::Open();
    if (c.failsAtOpen) {
      EXPECT_FALSE(speaker->Ready(1'000'000)) << c.label;
      EXPECT_TRUE(speaker->Failed()) << c.label;
    }
    // A tone, as an alarm plays it, until the speaker gives up.
    const int64_t start = SteadyMicros();
    int64_t failedAfter = -1;
    for (int i = 0; i < 60 && failedAfter < 0; ++i) {
      if (i % 2 == 0)
        speaker->ToneOn(400);
      else
        speaker->ToneOff();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (speaker->Failed()) failedAfter = SteadyMicros() - start;
    }
    EXPECT_GE(failedAfter, 0) << c.label << ": never counted as failed";
    EXPECT_LT(failedAfter, 1'500'000) << c.label;
    const int64_t closing = SteadyMicros();
    speaker.reset();
    EXPECT_LT(SteadyMicros() - closing, AlsaSpeaker::kCloseMicros + 30'000) << c.label << ": closing waited";
    if (reader >= 0) close(reader);
  }
  unsetenv("ALSA_CONFIG_PATH");
}

}  // namespace
