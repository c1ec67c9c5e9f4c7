#include "platform/fakes.h"

TimeOfDay FakeClock::Now() { return ReadingAt(Wall()); }

TimeOfDay FakeClock::ReadingAt(int64_t at) {
  const int64_t inDay = ((at % kMicrosPerDay) + kMicrosPerDay) % kMicrosPerDay;
  return ::ReadingAt(inDay, steps_);
}

CalendarDate FakeClock::Today() {
  const int64_t wall = Wall();
  const int64_t days = wall >= 0 ? wall / kMicrosPerDay : -((-wall + kMicrosPerDay - 1) / kMicrosPerDay);
  return AddDays(date_, days);
}

void FakeKeyboard::Type(std::string_view cp437, int64_t atMicros) {
  for (const char c : cp437) Press(static_cast<uint8_t>(c), atMicros);
}

bool FakeKeyboard::KeyPressed() { return !keys_.empty() && keys_.front().at <= clock_.micros; }

int FakeKeyboard::ReadKey() {
  if (keys_.empty()) throw KeyScriptEnded{};
  const Scripted next = keys_.front();
  keys_.pop_front();
  if (next.at > clock_.micros) clock_.micros = next.at;
  return next.key;
}

bool FakeKeyboard::WaitKey(int64_t timeoutMicros) {
  if (timeoutMicros < 0) {
    if (keys_.empty()) throw KeyScriptEnded{};
    if (keys_.front().at > clock_.micros) clock_.micros = keys_.front().at;
    return true;
  }
  if (!keys_.empty() && keys_.front().at <= clock_.micros + timeoutMicros) {
    if (keys_.front().at > clock_.micros) clock_.micros = keys_.front().at;
    return true;
  }
  clock_.micros += timeoutMicros;
  return false;
}

void FakeKeyboard::Flush() {
  while (KeyPressed()) keys_.pop_front();
}

void FakeTerminal::WriteStream(std::string_view cp437, uint8_t attr) {
  stream.append(cp437);
  streamPieces.emplace_back(attr, std::string(cp437));
}

void FakeTerminal::EnterScreen(bool alternate) {
  onAlternate = alternate;
  ++enters;
}

void FakeTerminal::Show(const TextScreen& screen, int bellCount) {
  shown = screen;
  bells += bellCount;
  ++shows;
}
