// What many tests share about text: a channel that keeps what is written to
// it, a whole file read as bytes, and the programs' banners as they appear.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "common/text_out.h"

namespace test_texts {

struct StringOut : TextOut {
  std::string text;
  int writes = 0;
  void Write(std::string_view s) override {
    text.append(s);
    ++writes;
  }
};

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The banners as the programs write them, code page 437 with CR LF.
inline const std::string kSheetBanner =
    "\r\nMONthly GRIDs, (C) The Example Group. A. Example, (Ver. 1.0a) 7-Jul-94\r\n"
    "The Example Group, Calendar Tools, example.org\r\n";
inline const std::string kTimerBanner =
    "ZEROTimeR, (C) The Example Group. A. Example, (Ver. 1.0) Thu 11-Apr-2002\r\n"
    "The Example Group, Timer Tools, example.org\r\n";
inline const std::string kContactLine =
    "Internet email address: author@example.org  World Wide Web: http://www.example.org/";

}  // namespace test_texts
