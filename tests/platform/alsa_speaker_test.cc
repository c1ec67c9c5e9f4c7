// The sound card speaker, heard through ALSA's file plugin: the test's own
// ALSA configuration sends the "default" device into a file. That sink never
// blocks, so the timeline in the file is the speaker's own pacing.
#include "platform/alsa_speaker.h"

#include <gtest/gtest.h>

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

TEST(AlsaSpeaker, TonesAtTheRightSamples) {
  AudioCapture capture;
  const Step steps[] = {{0, 30},   {440, 200}, {0, 100}, {659, 150}, {392, 120},
                        {0, 20},   {1000, 40}, {0, 60},  {261, 300}, {0, 50}};
  std::vector<Asked> asked;
  int64_t start = 0;
  {
    std::unique_ptr<AlsaSpeaker> speaker = AlsaSpeaker::Open();
    ASSERT_NE(speaker, nullptr);
    start = speaker->StartMicros();
    for (const Step& s : steps) {
      const int64_t before = SteadyMicros();
      if (s.hertz)
        speaker->ToneOn(s.hertz);
      else
        speaker->ToneOff();
      asked.push_back({s.hertz, before, SteadyMicros()});
      std::this_thread::sleep_for(std::chrono::milliseconds(s.ms));
    }
  }
  const std::vector<int16_t> samples = capture.Samples();
  ASSERT_GT(samples.size(), AlsaSpeaker::kRate / 2);

  // Where each change landed: the first sample of its new state.
  auto sampleAt = [&](int64_t micros) { return static_cast<double>(micros - start) * AlsaSpeaker::kRate / 1e6; };
  for (size_t i = 1; i + 1 < asked.size(); ++i) {
    const Asked& a = asked[i];
    const size_t from = static_cast<size_t>(sampleAt(a.before)) - 5;
    const size_t to = static_cast<size_t>(sampleAt(asked[i + 1].before)) + 5;
    ASSERT_LT(to, samples.size());
    const Segment seg = FindSegment(samples, from, to, a.hertz);
    const std::string label = "step " + std::to_string(i) + " (" + std::to_string(a.hertz) + " Hz, asked at sample " +
                              std::to_string(sampleAt(a.before)) + "): found samples " + std::to_string(seg.begin) +
                              " to " + std::to_string(seg.end) + " at " + std::to_string(seg.hertz) + " Hz";
    if (a.hertz) {
      EXPECT_NEAR(seg.hertz, a.hertz, 1.0) << label;
    }
    // Starts at the sample of the call and lasts until the next call: within 2 ms
    // both. (A tone straight after another shows no clear edge: only its frequency is checked.)
    const bool afterTone = a.hertz && asked[i - 1].hertz, beforeTone = a.hertz && asked[i + 1].hertz;
    if (afterTone) continue;
    EXPECT_NEAR(seg.begin, sampleAt(a.before), AlsaSpeaker::kRate * 0.002) << label;
    if (beforeTone) continue;
    const double wanted = sampleAt(asked[i + 1].before) - sampleAt(a.before);
    EXPECT_NEAR(static_cast<double>(seg.end - seg.begin), wanted, AlsaSpeaker::kRate * 0.002) << label;
  }
}

}  // namespace
