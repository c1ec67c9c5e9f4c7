// The two words a Linux user tries first on any program: "--help" asks for
// what the program's own help switch gives, "--version" for one line with the
// program's name and version.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

inline bool AsksForVersion(const std::vector<std::string>& params) {
  return std::find(params.begin(), params.end(), "--version") != params.end();
}

// params with each "--help" read as helpSwitch.
inline std::vector<std::string> WithHelpSwitch(std::vector<std::string> params, std::string_view helpSwitch) {
  for (std::string& p : params)
    if (p == "--help") p = helpSwitch;
  return params;
}

// The name and version as the banner shows them, "ZEROTimeR (Ver. 1.0)".
inline std::string VersionLine(std::string_view title, std::string_view version) {
  return std::string(title) + " (Ver. " + std::string(version) + ")";
}
