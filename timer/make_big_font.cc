// Writes the C++ source of the big display's font, timer/big_font_table.cc:
// 256 glyphs of 8 x 8 dots in code page 437 order, taken from the 8 x 8
// console fonts of Debian's console-data package, which hold the IBM PC
// shapes. The table is checked in; this tool is only for regenerating it
// (cmake --build build --target big_font, with console-data installed).
//
//   make_big_font OUT.cc IBM.psf LATIN1.psf GREEK.psf
//
// IBM.psf (alt-8x8): a cp866 font; its codes 1 to 127 and 176 to 223 (the
// line and block characters) are those of code page 437.
// LATIN1.psf (iso01a-8x8): the same design in ISO 8859-1 order, for every
// code whose character is in U+00A0 to U+00FF.
// GREEK.psf (gr8x8): the same design in code page 737 order, for the Greek
// letters and mathematical signs that code page 437 shares with it.
// The few shapes none of them holds, and the digits and the colon that the
// display draws, are given here.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/cp437.h"

namespace {

using Glyph = std::array<uint8_t, 8>;
using Font = std::array<Glyph, 256>;

// PSF version 1: two magic bytes, a mode byte, the glyph height, then the glyphs.
bool ReadPsf(const char* path, Font& font) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (data.size() < 4 + 256 * 8 || data[0] != 0x36 || data[1] != 0x04 || data[3] != 8) {
    std::fprintf(stderr, "make_big_font: %s is not an 8 x 8 PSF font\n", path);
    return false;
  }
  for (size_t c = 0; c < 256; ++c)
    for (size_t row = 0; row < 8; ++row) font[c][row] = data[4 + c * 8 + row];
  return true;
}

// The display's own characters: the digits and the colon, row 1 first.
const std::map<int, Glyph> kDisplayGlyphs = {
    {'0', {0x7C, 0xC6, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0x00}},
    {'1', {0x30, 0x70, 0x30, 0x30, 0x30, 0x30, 0xFC, 0x00}},
    {'2', {0x78, 0xCC, 0x0C, 0x38, 0x60, 0xCC, 0xFC, 0x00}},
    {'3', {0x78, 0xCC, 0x0C, 0x38, 0x0C, 0xCC, 0x78, 0x00}},
    {'4', {0x1C, 0x3C, 0x6C, 0xCC, 0xFE, 0x0C, 0x1E, 0x00}},
    {'5', {0xFC, 0xC0, 0xF8, 0x0C, 0x0C, 0xCC, 0x78, 0x00}},
    {'6', {0x38, 0x60, 0xC0, 0xF8, 0xCC, 0xCC, 0x78, 0x00}},
    {'7', {0xFC, 0xCC, 0x0C, 0x18, 0x30, 0x30, 0x30, 0x00}},
    {'8', {0x78, 0xCC, 0xCC, 0x78, 0xCC, 0xCC, 0x78, 0x00}},
    {'9', {0x78, 0xCC, 0xCC, 0x7C, 0x0C, 0x18, 0x70, 0x00}},
    {':', {0x00, 0x30, 0x30, 0x00, 0x00, 0x30, 0x30, 0x00}},
};

// Shapes that none of the fonts holds.
const std::map<int, Glyph> kOwnGlyphs = {
    {158, {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7}},  // peseta sign
    {159, {0x0E, 0x1B, 0x18, 0x3C, 0x18, 0x18, 0xD8, 0x70}},  // f with hook
    {169, {0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00}},  // reversed not sign
    {236, {0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00}},  // infinity
    {239, {0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00}},  // intersection
    {240, {0x00, 0xFC, 0x00, 0xFC, 0x00, 0xFC, 0x00, 0x00}},  // identical to
};

// Code page 437 codes found in the Greek font, and where it holds them.
const std::map<int, int> kFromGreek = {
    {224, 0x98}, {226, 0x82}, {227, 0xA7}, {228, 0x91}, {229, 0xA9}, {231, 0xAB},
    {232, 0x94}, {233, 0x87}, {234, 0x97}, {235, 0x9B}, {237, 0xAD}, {238, 0x9C},
    {242, 0xF2}, {243, 0xF3}, {244, 0xF4}, {245, 0xF5}, {247, 0xF7}, {249, 0xF9},
    {251, 0xFB}, {252, 0xFC}, {254, 0xFE},
};

bool Build(const Font& ibm, const Font& latin1, const Font& greek, Font& out) {
  for (int code = 0; code < 256; ++code) {
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(code));
    if (code == 0)
      out[code] = Glyph{};
    else if (kDisplayGlyphs.count(code))
      out[code] = kDisplayGlyphs.at(code);
    else if (kOwnGlyphs.count(code))
      out[code] = kOwnGlyphs.at(code);
    else if (code < 128 || (code >= 176 && code <= 223))
      out[code] = ibm[code];
    else if (u >= 0xA0 && u <= 0xFF)
      out[code] = latin1[u];
    else if (kFromGreek.count(code))
      out[code] = greek[kFromGreek.at(code)];
    else {
      std::fprintf(stderr, "make_big_font: no shape for code %d\n", code);
      return false;
    }
  }
  return true;
}

// The generated file's opening: where its shapes come from, and their licence.
constexpr const char* kOpening =
    "// The big display's font: the 8 x 8 dot shapes of the 256 code page 437\n"
    "// characters, 8 bytes a glyph, the top row first.\n"
    "//\n"
    "// Generated once by timer/make_big_font.cc from the 8 x 8 console fonts of\n"
    "// Debian's console-data package (/usr/share/consolefonts), and checked in:\n"
    "//   alt-8x8     (the Cyrillic \"Alt\" font, code page 866): codes 1 to 127 and\n"
    "//               the line and block characters 176 to 223;\n"
    "//   iso01a-8x8  (ISO 8859-1, by Kosta Kostis): the codes whose characters lie\n"
    "//               in U+00A0 to U+00FF;\n"
    "//   gr8x8       (Greek, code page 737, by Sarantos Kapidakis): the Greek\n"
    "//               letters and mathematical signs 224 to 254.\n"
    "// Drawn by hand for this program: the digits 0 to 9 and the colon (the only\n"
    "// characters the display draws), and the six shapes none of the fonts holds:\n"
    "// 158 peseta sign, 159 f with hook, 169 reversed not sign, 236 infinity,\n"
    "// 239 intersection, 240 identical to. Code 0 is blank.\n"
    "//\n"
    "// The console-data fonts are distributed under the GNU General Public\n"
    "// License, version 2, and so is this table. To regenerate it, install\n"
    "// console-data and run: cmake --build build --target big_font\n"
    "#include \"timer/big_font.h\"\n\n"
    "const std::array<uint8_t, 2048> BigFont = {\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_big_font OUT.cc IBM.psf LATIN1.psf GREEK.psf\n");
    return 2;
  }
  Font ibm, latin1, greek, font;
  if (!ReadPsf(argv[2], ibm) || !ReadPsf(argv[3], latin1) || !ReadPsf(argv[4], greek)) return 1;
  if (!Build(ibm, latin1, greek, font)) return 1;

  std::string text = kOpening;
  char line[96];
  for (int code = 0; code < 256; ++code) {
    const Glyph& g = font[code];
    std::snprintf(line, sizeof line, "    0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X,  // %d\n",
                  g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], code);
    text += line;
  }
  text += "};\n";

  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written) {
    std::fprintf(stderr, "make_big_font: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
