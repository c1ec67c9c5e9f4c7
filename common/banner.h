// The banner the programs open their texts with, and its pieces: the
// author's name, the contact line and the version line.
#pragma once

#include <string>
#include <string_view>

#include "common/author.h"
#include "common/text_out.h"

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

// At most 10 characters.
std::string AuthorName();

// The name and version as the banner shows them, "ZEROTimeR (Ver. 1.0)".
std::string VersionLine(std::string_view title, std::string_view version);
