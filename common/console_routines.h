// Small console routines shared by the programs: the warning beep, the banner,
// the contact line and lower-casing for switch matching.
#pragma once

#include <string>
#include <string_view>

#include "common/author.h"
#include "common/text_out.h"

// Writes the bell character; no line end.
void Beep(TextOut& out);

struct BannerStyle {
  bool leadingEmptyLine;         // the sheet printer opens its banner with an empty line
  std::string_view affiliation;  // the program's affiliation line
};

inline constexpr BannerStyle kSheetBanner = {true, author::kSheetAffiliation};
inline constexpr BannerStyle kTimerBanner = {false, author::kTimerAffiliation};

// The banner line (title, rights notice, author, version, date) and the affiliation line.
void WriteBanner(TextOut& out, const BannerStyle& style, std::string title, std::string version,
                 std::string date);

// "Internet email address: ...  World Wide Web: ..."; callers add the line end.
std::string ContactLine();

// A command-line parameter that begins with "/".
bool IsSwitch(std::string_view param);

// At most 10 characters.
std::string AuthorName();

// "A".."Z" become "a".."z"; every other byte, letters with diacritics included, stays.
std::string LowerCaseStr(std::string_view s);
