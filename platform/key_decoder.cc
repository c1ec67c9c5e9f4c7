#include "platform/key_decoder.h"

#include "common/cp437.h"
#include "platform/keyboard.h"

namespace {

constexpr char kEsc = 27;
// No key's sequence is longer; anything longer is noise and is closed as one key.
constexpr size_t kLongestSequence = 32;

// How a prefix of the pending bytes parses.
struct Parse {
  enum Kind { Incomplete, Key, Drop } kind;
  size_t length = 0;  // bytes taken
  int key = 0;
};

// Number of continuation bytes after a UTF-8 lead byte; -1 when b cannot start a character.
int Utf8Continuations(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return 1;
  if (b >= 0xE0 && b <= 0xEF) return 2;
  if (b >= 0xF0 && b <= 0xF4) return 3;
  return -1;
}

// One character of text at the start of s (not Esc).
Parse ParseCharacter(std::string_view s, bool utf8) {
  const auto b = static_cast<uint8_t>(s[0]);
  if (b == 127) return {Parse::Key, 1, kKeyBackspace};
  if (b == '\n') return {Parse::Key, 1, kKeyEnter};
  if (b < 0x80 || !utf8) return {Parse::Key, 1, b};
  const int more = Utf8Continuations(b);
  if (more < 0) return {Parse::Drop, 1};
  char32_t ch = b & (0x3F >> more);
  for (int i = 1; i <= more; ++i) {
    if (static_cast<size_t>(i) >= s.size()) return {Parse::Incomplete};
    const auto c = static_cast<uint8_t>(s[static_cast<size_t>(i)]);
    if ((c & 0xC0) != 0x80) return {Parse::Drop, static_cast<size_t>(i)};
    ch = (ch << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not characters.
  const char32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (ch < least[more] || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF)
    return {Parse::Drop, static_cast<size_t>(more) + 1};
  const int code = UnicodeToCp437(ch);
  return {Parse::Key, static_cast<size_t>(more) + 1, code >= 0 ? code : kKeySpecial};
}

// A control sequence after "Esc [" or "Esc O" from position start: parameter and
// intermediate bytes, then one final byte.
Parse ParseSequenceTail(std::string_view s, size_t start) {
  for (size_t i = start; i < s.size(); ++i) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c >= 0x40 && c <= 0x7E) return {Parse::Key, i + 1, kKeySpecial};
    if (c < 0x20 || c > 0x3F) return {Parse::Key, i, kKeySpecial};  // broken: close before c
  }
  return {Parse::Incomplete};
}

Parse ParseKey(std::string_view s, bool utf8) {
  if (s[0] != kEsc) return ParseCharacter(s, utf8);
  if (s.size() < 2) return {Parse::Incomplete};
  switch (s[1]) {
    case kEsc:  // Esc pressed twice, or held: the first is a key of its own
      return {Parse::Key, 1, kKeyEsc};
    case '[':
      // The Linux console's F1 to F5 are "Esc [ [" and one letter.
      if (s.size() >= 3 && s[2] == '[') return s.size() >= 4 ? Parse{Parse::Key, 4, kKeySpecial} : Parse{Parse::Incomplete};
      return ParseSequenceTail(s, 2);
    case 'O':
      return ParseSequenceTail(s, 2);
    default: {
      // Alt with a key: Esc and that key's character.
      const Parse ch = ParseCharacter(s.substr(1), utf8);
      if (ch.kind == Parse::Incomplete) return ch;
      return {Parse::Key, 1 + ch.length, kKeySpecial};
    }
  }
}

void Emit(KeyDecoder& d, int key, bool fromCr, std::vector<int>& keys) {
  d.afterCr = fromCr;
  keys.push_back(key);
}

void Decode(KeyDecoder& d, std::vector<int>& keys) {
  while (!d.pending.empty()) {
    if (d.skipping) {
      const auto c = static_cast<uint8_t>(d.pending[0]);
      d.skipping = c >= 0x20 && c <= 0x3F;
      if (c >= 0x20 && c <= 0x7E) {
        d.pending.erase(0, 1);
        continue;
      }
    }
    if (d.afterCr && d.pending[0] == '\n') {
      d.afterCr = false;
      d.pending.erase(0, 1);
      continue;
    }
    Parse p = ParseKey(d.pending, d.utf8);
    if (p.kind == Parse::Incomplete) {
      if (d.pending.size() < kLongestSequence) return;
      p = {Parse::Key, d.pending.size(), kKeySpecial};
      d.skipping = true;
    }
    if (p.kind == Parse::Key) Emit(d, p.key, d.pending[0] == '\r', keys);
    d.pending.erase(0, p.length);
  }
}

}  // namespace

void FeedKeyBytes(KeyDecoder& d, std::string_view bytes, int64_t nowMicros, std::vector<int>& keys) {
  for (const char b : bytes) {
    d.pending += b;
    const size_t before = d.pending.size();
    Decode(d, keys);
    // What is left (if anything) began with this byte or later: it is new.
    if (d.pending.size() != before || before == 1) d.pendingSince = nowMicros;
  }
}

void ExpireKeyBytes(KeyDecoder& d, int64_t nowMicros, std::vector<int>& keys) {
  if (d.pending.empty() || nowMicros - d.pendingSince < kEscTimeoutMicros) return;
  // What waited too long: a lone Esc, or the start of a sequence or character cut short.
  if (d.pending == "\x1B")
    Emit(d, kKeyEsc, false, keys);
  else if (d.pending[0] == kEsc)
    Emit(d, kKeySpecial, false, keys);
  d.pending.clear();  // a cut-short UTF-8 character is dropped
}

int64_t MicrosToKeyExpiry(const KeyDecoder& d, int64_t nowMicros) {
  if (d.pending.empty()) return -1;
  const int64_t left = d.pendingSince + kEscTimeoutMicros - nowMicros;
  return left > 0 ? left : 0;
}
