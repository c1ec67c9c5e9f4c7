// Turns a TextScreen into the escape sequences that make a terminal show it at
// its top left. Pure: the bytes are returned, the caller writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/cp437.h"
#include "platform/text_screen.h"

struct TerminalSize {
  int columns = TextScreen::kWidth;
  int rows = TextScreen::kHeight;
};

// Bytes that change a terminal showing `shown` into one showing `next`: only
// cells that differ, a colour only where it changes, then the cursor put where
// next has it. Cells past the terminal's size are left out.
std::string RenderChanges(const TextScreen& shown, const TextScreen& next, const Charset& charset, TerminalSize size);

// Bytes that draw next whole on a terminal in any state: colours reset, the
// terminal cleared, every cell drawn, the cursor placed.
std::string RenderAll(const TextScreen& next, const Charset& charset, TerminalSize size);

// A terminal smaller than the screen cannot show it; it shows a notice instead.
bool TooSmallForScreen(TerminalSize size);

// The notice, centred on a terminal of size: the size the screen needs, the
// size there is, and the screen's caption (such as the time left). Drawn
// whole on a terminal in any state, the terminal's own colours.
std::string RenderSmallNotice(const TextScreen& screen, const Charset& charset, TerminalSize size);

// Code page 437 text written as a stream at the terminal's cursor in the
// foreground of attr, the colours reset after it. CR, LF, BEL, BS and TAB act
// as usual; the other control codes show as pictures (or '?', see the .cc).
std::string RenderStreamText(std::string_view cp437, uint8_t attr, const Charset& charset);

// The terminal's alternate screen: the user's screen and cursor are kept aside
// on entry and come back on leaving.
inline constexpr std::string_view kEnterAlternateScreen = "\x1B[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1B[?1049l";

// The character a UTF-8 terminal shows for a cell's code: code page 437, with
// the PC's pictures for the control codes.
char32_t CellGlyph(uint8_t ch);

// The SGR parameters of an attribute's colours, such as "33;40" (no escape).
std::string ColourParameters(uint8_t attr);

// A foreground's SGR parameter: the palette 0 to 15 in the terminal's order.
int ForegroundSgr(int foreground);
