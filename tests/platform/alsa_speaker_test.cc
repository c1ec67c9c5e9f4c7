// The sound card speaker, heard through ALSA's file plugin: the test's own
// ALSA configuration sends the "default" device into a file. That sink never
// blocks, so the timeline in the file is the speaker's own pacing. An idle
// speaker writes nothing, so the file holds the runs of the device one after
// the other; each run starts with the tone that ended the idle time.
#include "platform/alsa_speaker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/audio_capture.h"

namespace {

struct Step {
  unsigned hertz;  // 0: tone off
  int ms;          // how long before the next step
};

// A change as it was asked for: the steady clock just before and after the call.
struct Asked {
  unsigned hertz;
  int64_t before, after;
};

Asked Set(AlsaSpeaker& speaker, unsigned hertz) {
  const int64_t before = SteadyMicros();
  if (hertz)
    speaker.ToneOn(hertz);
  else
    speaker.ToneOff();
  return {hertz, before, SteadyMicros()};
}

void SleepUntilMicros(int64_t micros) {
  const int64_t now = SteadyMicros();
  if (micros > now) std::this_thread::sleep_for(std::chrono::microseconds(micros - now));
}

constexpr double kSamplesPerMs = AlsaSpeaker::kRate / 1000.0;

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
      if (line.find("ctxt_switches:") != std::string::npos) sum += std::stol(line.substr(line.find(':') + 1));
  }
  return sum;
}

TEST(AlsaSpeaker, TonesAtTheRightSamples) {
  AudioCapture capture;
  const Step steps[] = {{0, 30},   {440, 200}, {0, 100}, {659, 150}, {392, 120},
                        {0, 20},   {1000, 40}, {0, 60},  {261, 300}, {0, 50}};
  std::vector<Asked> asked;
  {
    std::unique_ptr<AlsaSpeaker> speaker = AlsaSpeaker::Open();
    ASSERT_NE(speaker, nullptr);
    for (const Step& s : steps) {
      asked.push_back(Set(*speaker, s.hertz));
      std::this_thread::sleep_for(std::chrono::milliseconds(s.ms));
    }
  }
  const std::vector<int16_t> samples = capture.Samples();
  ASSERT_GT(samples.size(), AlsaSpeaker::kRate / 2);

  // The speaker was idle until the first tone: the file starts with it, and
  // every change after it lands at its moment counted from there.
  const int64_t origin = asked[1].before;
  auto sampleAt = [&](int64_t micros) { return static_cast<double>(micros - origin) * kSamplesPerMs / 1000; };
  for (size_t i = 1; i + 1 < asked.size(); ++i) {
    const Asked& a = asked[i];
    const size_t from = i == 1 ? 0 : static_cast<size_t>(sampleAt(a.before)) - 5;
    const size_t to = static_cast<size_t>(sampleAt(asked[i + 1].before)) + 5;
    ASSERT_LT(to, samples.size());
    const Segment seg = FindSegment(samples, from, to, a.hertz);
    const std::string label = "step " + std::to_string(i) + " (" + std::to_string(a.hertz) + " Hz, asked at sample " +
                              std::to_string(sampleAt(a.before)) + "): " + Describe(seg);
    if (a.hertz) {
      EXPECT_NEAR(seg.hertz, a.hertz, 1.0) << label;
    }
    // Starts at the sample of the call and lasts until the next call: within 2 ms
    // both. (A tone straight after another shows no clear edge: only its frequency is checked.)
    const bool afterTone = a.hertz && asked[i - 1].hertz, beforeTone = a.hertz && asked[i + 1].hertz;
    if (afterTone) continue;
    EXPECT_NEAR(seg.begin, sampleAt(a.before), 2 * kSamplesPerMs) << label;
    if (beforeTone) continue;
    const double wanted = sampleAt(asked[i + 1].before) - sampleAt(a.before);
    EXPECT_NEAR(static_cast<double>(seg.end - seg.begin), wanted, 2 * kSamplesPerMs) << label;
  }
}

// A tone after a long silence: the device was stopped and the thread slept;
// the tone starts the device again at once, with exact lengths and gaps.
TEST(AlsaSpeaker, IdleThenRestart) {
  AudioCapture capture;
  constexpr int kToneMs = 200, kGapMs = 20, kPauseMs = 700;
  const std::set<std::string> before = Threads();
  std::unique_ptr<AlsaSpeaker> speaker = AlsaSpeaker::Open();
  ASSERT_NE(speaker, nullptr);
  std::set<std::string> speakerThread;  // the one Open started
  for (const std::string& id : Threads())
    if (!before.count(id)) speakerThread.insert(id);
  ASSERT_EQ(speakerThread.size(), 1u);

  // Open, with no tone yet: nothing written, no wake-ups.
  const long openedSwitches = Switches(speakerThread);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(capture.SamplesSoFar(), 0u);
  EXPECT_LE(Switches(speakerThread) - openedSwitches, 2) << "the thread of an unused speaker woke";

  const Asked a = Set(*speaker, 440);
  SleepUntilMicros(a.before + kToneMs * 1000);
  const Asked aOff = Set(*speaker, 0);
  // Idle some time after the silence began: the thread no longer wakes.
  SleepUntilMicros(aOff.before + AlsaSpeaker::kIdleMicros + 150'000);
  const long idleSwitches = Switches(speakerThread);
  SleepUntilMicros(aOff.before + kPauseMs * 1000);
  EXPECT_LE(Switches(speakerThread) - idleSwitches, 2) << "the thread of an idle speaker woke";
  const size_t firstRun = capture.SamplesSoFar();

  // The next tone: how soon its first samples leave for the device.
  const Asked b = Set(*speaker, 659);
  while (capture.SamplesSoFar() == firstRun && SteadyMicros() - b.before < kToneMs * 1000)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  const double latencyMs = static_cast<double>(SteadyMicros() - b.before) / 1000;
  SleepUntilMicros(b.before + kToneMs * 1000);
  const Asked bOff = Set(*speaker, 0);
  SleepUntilMicros(bOff.before + kGapMs * 1000);
  const Asked c = Set(*speaker, 392);
  SleepUntilMicros(c.before + kToneMs * 1000);
  const Asked cOff = Set(*speaker, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  speaker.reset();

  // The file plugin writes once it holds the device's 20 ms buffer, so the
  // file sees a tone about 26 ms after it was asked for, as on a running device;
  // the bound leaves room for a busy machine.
  EXPECT_LT(latencyMs, 60) << "the tone after the idle time reached the file late";

  const std::vector<int16_t> samples = capture.Samples();
  ASSERT_GT(samples.size(), firstRun + 2 * (kToneMs + kGapMs) * kSamplesPerMs);
  const Segment toneA = FindSegment(samples, 0, firstRun, 440);
  const Segment pause = FindSegment(samples, toneA.end, firstRun, 0);
  const size_t bFrom = firstRun, bTo = bFrom + static_cast<size_t>((bOff.before - b.before) * kSamplesPerMs / 1000);
  const Segment toneB = FindSegment(samples, bFrom, bTo + 5, 659);
  const Segment gap = FindSegment(samples, toneB.end, toneB.end + 2 * kGapMs * kSamplesPerMs, 0);
  const Segment toneC = FindSegment(samples, gap.end, samples.size(), 392);

  struct Expected {
    const char* what;
    const Segment& seg;
    double hertz;
    int64_t micros;  // asked-for length
  };
  const Expected expected[] = {
      {"first tone", toneA, 440, aOff.before - a.before},
      {"tone after the idle time", toneB, 659, bOff.before - b.before},
      {"gap", gap, 0, c.before - bOff.before},
      {"last tone", toneC, 392, cOff.before - c.before},
  };
  for (const Expected& e : expected) {
    const std::string label = std::string(e.what) + ": " + Describe(e.seg);
    EXPECT_NEAR(e.seg.hertz, e.hertz, 1.0) << label;
    EXPECT_NEAR(static_cast<double>(e.seg.end - e.seg.begin), static_cast<double>(e.micros) * kSamplesPerMs / 1000,
                2 * kSamplesPerMs)
        << label;
  }
  // The first run starts with its tone; the device was stopped after
  // kIdleMicros of silence rather than fed the whole pause; the next run
  // starts with the next tone's first sample.
  EXPECT_EQ(toneA.begin, 0u) << Describe(toneA);
  EXPECT_EQ(pause.end, firstRun) << Describe(pause);
  const double pauseMs = static_cast<double>(pause.end - pause.begin) / kSamplesPerMs;
  EXPECT_GE(pauseMs, AlsaSpeaker::kIdleMicros / 1000.0 - 5) << Describe(pause);
  EXPECT_LE(pauseMs, AlsaSpeaker::kIdleMicros / 1000.0 + 10) << Describe(pause);
  EXPECT_EQ(toneB.begin, firstRun) << Describe(toneB);
}

}  // namespace
