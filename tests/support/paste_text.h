// What a large paste brings to a terminal: sizeMiB of text (letters, digits
// and signs), in lines each ended by Enter ("\r", the last line too) or
// without a line end.
#pragma once

#include <string>

inline std::string PasteText(int sizeMiB, bool lines) {
  const std::string words = std::string("Lorem ipsum 0123456789 dolor sit amet, consectetur; adipiscing elit!") +
                            (lines ? "\r" : " ");
  const size_t size = static_cast<size_t>(sizeMiB) << 20;
  std::string text;
  text.reserve(size + words.size());
  while (text.size() < size) text += words;
  text.resize(size);
  if (lines) text.resize(text.rfind('\r') + 1);
  return text;
}
