// The author's identity as the programs show it. One place for every piece.
#pragma once

#include <string_view>

namespace author {

// Ten characters, assembled one at a time by AuthorName().
inline constexpr char kName[10] = {'A', '.', ' ', 'E', 'x', 'a', 'm', 'p', 'l', 'e'};

// ", " and 21 more characters: the banner's rights notice.
inline constexpr char kRightsNotice[23] = {',', ' ', '(', 'C', ')', ' ', 'T', 'h', 'e', ' ', 'E', 'x',
                                           'a', 'm', 'p', 'l', 'e', ' ', 'G', 'r', 'o', 'u', 'p'};

// ", " and 17 more characters: the rights notice of the perpetual calendar's
// title line, which the author's name follows directly.
inline constexpr char kShortRightsNotice[19] = {',', ' ', 'C', 'o', 'p', 'y', 'r', 'i', 'g', 'h',
                                                't', ' ', '(', 'c', ')', ' ', 'b', 'y', ' '};

inline constexpr std::string_view kEmail = "author@example.org";
inline constexpr std::string_view kWeb = "http://www.example.org/";
inline constexpr std::string_view kTitle = "Mr.";

inline constexpr std::string_view kSheetAffiliation = "The Example Group, Calendar Tools, example.org";
inline constexpr std::string_view kTimerAffiliation = "The Example Group, Timer Tools, example.org";

}  // namespace author
