// Figures for bench/platform.sh: the bytes the renderer sends for a full draw
// of the timer's display and for one changed big digit, and the latency of
// tone on and off, measured in the sound that ALSA's file plugin captures,
// also of a tone that starts the device again after it went idle.
#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/sound/alsa_speaker.h"
#include "platform/linux/locale_charset.h"
#include "platform/screen_render.h"
#include "tests/support/audio_capture.h"

namespace {

// The 8 x 8 shapes of the characters the display below uses.
struct Glyph {
  char ch;
  uint8_t rows[8];
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x7C, 0xC6, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0x00}}, {'4', {0x1C, 0x3C, 0x6C, 0xCC, 0xFE, 0x0C, 0x1E, 0x00}},
    {'8', {0x78, 0xCC, 0xCC, 0x78, 0xCC, 0xCC, 0x78, 0x00}}, {'9', {0x78, 0xCC, 0xCC, 0x7C, 0x0C, 0x18, 0x70, 0x00}},
    {':', {0x00, 0x30, 0x30, 0x00, 0x00, 0x30, 0x30, 0x00}},
};

void DrawBig(TextScreen& s, int column, char ch, uint8_t attr) {
  for (const Glyph& g : kGlyphs) {
    if (g.ch != ch) continue;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (g.rows[y] & (0x80 >> x)) CellAt(s, column + x, 9 + y) = Cell{0xDB, attr};
  }
}

void ScreenFigures() {
  TextScreen before;
  ResetTextMode(before);
  const std::string text = "00:04:59";
  for (size_t i = 0; i < text.size(); ++i) DrawBig(before, 8 + 8 * static_cast<int>(i), text[i], 0x0E);
  TextScreen after = before;
  DrawBig(after, 64, '9', 0x00);  // the old digit blacked out, the new one drawn
  DrawBig(after, 64, '8', 0x0E);
  for (const char* name : {"UTF-8", "ISO-8859-15"}) {
    const Charset charset = CharsetNamed(name);
    std::printf("full draw of 00:04:59 (%s): %zu bytes\n", name, RenderAll(before, charset, {}).size());
    std::printf("one changed digit, 9 to 8 (%s): %zu bytes\n", name, RenderChanges(before, after, charset, {}).size());
  }
}

// Waits until the capture file holds more than `samples` samples (at most 1 s);
// returns the moment it did.
int64_t WaitForSamples(const AudioCapture& capture, int64_t samples) {
  const int64_t from = SteadyMicros();
  while (static_cast<int64_t>(capture.SamplesSoFar()) <= samples && SteadyMicros() - from < 1'000'000)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  return SteadyMicros();
}

void ToneFigures() {
  AudioCapture capture;
  std::unique_ptr<AlsaSpeaker> speaker = AlsaSpeaker::Open();
  if (!speaker) {
    std::printf("tone latency: no ALSA device could be opened\n");
    return;
  }
  struct Change {
    bool on;
    int64_t asked, out;  // when asked for; when its first sample had reached the file
  };
  // An idle speaker starts the device with the first tone, the latency's
  // silence before it: the file's first sample stands that long before the
  // moment the tone was asked for.
  speaker->Ready(1'000'000);
  std::vector<Change> changes;
  int64_t origin = 0;
  const int64_t latency = ToneTiming{}.Latency();
  auto sampleOf = [&](int64_t micros) { return (micros - origin + latency) * AlsaSpeaker::kRate / 1'000'000; };
  for (int i = 0; i < 20; ++i) {
    const bool on = i % 2 == 0;
    const int64_t asked = SteadyMicros();
    if (i == 0) origin = asked;
    if (on)
      speaker->ToneOn(440);
    else
      speaker->ToneOff();
    changes.push_back({on, asked, WaitForSamples(capture, sampleOf(asked))});
    std::this_thread::sleep_for(std::chrono::milliseconds(on ? 120 : 80));
  }
  // Tones after the device has gone idle: how soon their first samples leave.
  std::vector<double> restarts;
  for (int i = 0; i < 5; ++i) {
    speaker->ToneOff();
    std::this_thread::sleep_for(std::chrono::microseconds(AlsaSpeaker::kIdleMicros + 150'000));
    const auto before = static_cast<int64_t>(capture.SamplesSoFar());
    const int64_t asked = SteadyMicros();
    speaker->ToneOn(440);
    restarts.push_back(static_cast<double>(WaitForSamples(capture, before) - asked) / 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }
  speaker.reset();
  const std::vector<int16_t> samples = capture.Samples();
  for (const bool on : {true, false}) {
    double worstOut = 0, sumOut = 0, worstEdge = 0;
    int n = 0;
    for (const Change& c : changes) {
      if (c.on != on) continue;
      const double out = static_cast<double>(c.out - c.asked) / 1000;
      worstOut = std::max(worstOut, out);
      sumOut += out;
      ++n;
      // Where the change shows in the audio, against the sample of the moment it was asked for.
      const int64_t expected = sampleOf(c.asked);
      int64_t edge = std::max<int64_t>(0, expected - 480);
      while (edge < static_cast<int64_t>(samples.size()) - 1 && edge < expected + 4800 &&
             ((samples[static_cast<size_t>(edge)] != 0) != on))
        ++edge;
      worstEdge = std::max(worstEdge, std::abs(static_cast<double>(edge - expected)) * 1000 / AlsaSpeaker::kRate);
    }
    std::printf("tone %s: in the audio within %.3f ms of the moment asked for (the latency of %lld ms aside); in the file "
                "%.1f ms after it (mean), %.1f ms (worst), the latency and the file plugin's 60 ms buffer included\n",
                on ? "on " : "off", worstEdge, static_cast<long long>(latency / 1000), sumOut / n, worstOut);
  }
  double sum = 0, worst = 0;
  for (const double r : restarts) {
    sum += r;
    worst = std::max(worst, r);
  }
  std::printf("tone on after %lld ms of silence (the device stopped): in the file %.1f ms after it (mean), "
              "%.1f ms (worst) over %zu restarts\n",
              static_cast<long long>(AlsaSpeaker::kIdleMicros / 1000 + 150), sum / static_cast<double>(restarts.size()),
              worst, restarts.size());
}

}  // namespace

int main() {
  ScreenFigures();
  ToneFigures();
}
