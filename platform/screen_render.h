// Turns a TextScreen into the escape sequences that make a terminal show it at
// its top left. Pure: the bytes are returned, the caller writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/cp437.h"
#include "common/terminal_text.h"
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

// The terminal's alternate screen: the user's screen and cursor are kept aside
// on entry and come back on leaving.
inline constexpr std::string_view kEnterAlternateScreen = "\x1B[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1B[?1049l";

// The SGR parameters of an attribute's colours, such as "33;40" (no escape).
std::string ColourParameters(uint8_t attr);
