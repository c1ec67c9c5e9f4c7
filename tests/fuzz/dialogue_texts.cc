#include "dialogue_texts.h"

#include <algorithm>

#include "platform/keyboard.h"

namespace fuzz {

namespace {

constexpr std::string_view kExample = "kirjoita esimerkiksi 241287 tai 24121987 tai 100888";

}  // namespace

bool IsDateMessage(std::string_view message) {
  const std::string example(kExample);
  const std::string fixed[] = {"VIRHE PITUUDESSA, " + example, "VIRHE NUMEROISSA, " + example, "OLEMATON KUUKAUSI",
                               "VUOSIKO P\x8E\x8ETTYY VUODEN 3999 MARRASKUUHUN", "VUOSIKO ALKAA VUODESTA 1000"};
  if (std::find(std::begin(fixed), std::end(fixed), message) != std::end(fixed)) return true;
  for (int days = 28; days <= 31; ++days)
    if (message == "KYSEISESS\x8E KUUSSA ON VAIN " + std::to_string(days) + " P\x8EIV\x8E\x8E") return true;
  return false;
}

std::vector<int> DialogueEnding() {
  return {kKeyEsc, '2', '4', '1', '2', '8', '7', kKeyEnter, kKeyEsc, 'e', kKeyEnter};
}

std::optional<std::vector<std::string>> PlainLines(const std::vector<int>& keys, size_t maxChars) {
  std::vector<std::string> lines;
  std::string line;
  for (const int key : keys) {
    if (key == kKeyBackspace || key == kKeyEsc) return std::nullopt;
    if (key == kKeyEnter) {
      lines.push_back(line.substr(0, maxChars));
      line.clear();
    } else if ((key >= 32 && key < 127) || (key >= 128 && key < 256)) {
      line += static_cast<char>(key);
    }
  }
  return lines;
}

int LinesRead(const std::vector<int>& keys, size_t keysRead) {
  if (keysRead == 0 || keysRead > keys.size() || keys[keysRead - 1] != kKeyEnter) return -1;
  return static_cast<int>(std::count(keys.begin(), keys.begin() + static_cast<long>(keysRead), kKeyEnter));
}

}  // namespace fuzz
