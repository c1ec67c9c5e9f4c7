// The 8 x 8 dot shapes of the 256 code page 437 characters, as the IBM PC
// showed them: 8 bytes a glyph, the top row first, the leftmost dot in the
// most significant bit. The table, big_font_table.cc, was generated once by
// make_big_font.cc and is checked in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

extern const std::array<uint8_t, 2048> BigFont;

// Row 0 to 7 of the glyph of ch.
inline uint8_t GlyphRow(uint8_t ch, int row) { return BigFont[std::size_t{ch} * 8 + static_cast<std::size_t>(row)]; }
