#include "dialogue_model.h"

#include <cmath>

#include "common/calendar.h"
#include "own_calendar.h"
#include "platform/keyboard.h"

namespace fuzz {

std::string DateLineMessage(std::string_view typed, CalendarDate& date) {
  std::string line(typed);
  if (line.size() == 6) line.insert(4, "19");  // two-digit years are 1900 to 1999
  if (line.size() != 8) return "VIRHE PITUUDESSA, " + std::string(kExample);
  double field[3];
  const size_t at[3] = {0, 2, 4}, length[3] = {2, 2, 4};
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    cal::ParseDecimal(std::string_view(line).substr(at[i], length[i]), field[i], ok);
    if (!ok || field[i] != std::trunc(field[i])) return "VIRHE NUMEROISSA, " + std::string(kExample);
  }
  const double day = field[0], month = field[1], year = field[2];
  if (day < 1) return "VIRHE NUMEROISSA, " + std::string(kExample);
  if (month < 1 || month > 12) return "OLEMATON KUUKAUSI";
  if (year > 3999 || (year == 3999 && month == 12)) return "VUOSIKO P\x8E\x8ETTYY VUODEN 3999 MARRASKUUHUN";
  if (year < 1000) return "VUOSIKO ALKAA VUODESTA 1000";
  const int days = MonthLength(static_cast<int>(month), static_cast<int>(year));
  if (day > days) return "KYSEISESS\x8E KUUSSA ON VAIN " + std::to_string(days) + " P\x8EIV\x8E\x8E";
  date = {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
  return "";
}

char Answer(std::string_view line, char defaultKey) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  const std::string answer = line.empty() ? std::string(1, defaultKey) : std::string(line);
  if (answer.size() != 1) return 0;
  const char c = upper(answer[0]);
  return c == 'K' || c == 'E' ? c : 0;
}

std::vector<int> DialogueEnding() {
  return {kKeyEsc, '2', '4', '1', '2', '8', '7', kKeyEnter, kKeyEsc, 'e', kKeyEnter};
}

}  // namespace fuzz
