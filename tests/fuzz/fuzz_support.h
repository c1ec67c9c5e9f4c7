// What the fuzz targets share: the fuzz input read as a command line or as
// typed keys, a text that records what a program writes, and the way a broken
// invariant becomes a finding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp437.h"
#include "common/short_string.h"
#include "common/text_out.h"
#include "tests/support/texts.h"

namespace fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Parameters, each ended by a NUL byte (which no real parameter can hold) or
// by the end of the input, read as the programs' entry points read them: into
// code page 437 from the locale's character set, then cut to 255 characters.
// So "" is no parameter and "\0" one empty parameter.
inline std::vector<std::string> SplitParameters(std::string_view in, const Charset& charset) {
  std::vector<std::string> params;
  while (!in.empty()) {
    const size_t end = in.find('\0');
    params.push_back(ShortString(Cp437FromSystem(in.substr(0, end), charset)));
    in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
  }
  return params;
}

// Keys typed at the keyboard: each byte is a key of its code page 437
// character, except that a NUL and the byte after it are one key without a
// character (kKeySpecial + that byte), or key 0 when that byte is NUL too.
std::vector<int> TypedKeys(std::string_view in);

// Control characters as \xNN, so that a finding's texts can be read.
std::string Visible(std::string_view text);

// Prints what broke, with the texts that show it, and stops: the fuzzer keeps the input.
[[noreturn]] void Finding(std::string_view what, std::string_view got = {}, std::string_view wanted = {});

inline void Require(bool holds, std::string_view what, std::string_view got = {}, std::string_view wanted = {}) {
  if (!holds) Finding(what, got, wanted);
}

inline void RequireEqual(std::string_view got, std::string_view wanted, std::string_view what) {
  if (got != wanted) Finding(what, got, wanted);
}

using test_texts::StringOut;

}  // namespace fuzz
