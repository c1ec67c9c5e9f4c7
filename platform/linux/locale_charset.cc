#include "platform/linux/locale_charset.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

namespace {

// The locale that the environment names for LC_CTYPE, by the usual precedence.
const char* NamedCtypeLocale() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) return value;
  }
  return nullptr;
}

// The character set part of a locale's name ("fi_FI.ISO-8859-15@euro"), empty without one.
std::string CodesetOfName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view codeset = name.substr(dot + 1);
  return std::string(codeset.substr(0, codeset.find('@')));
}

bool IsUtf8Name(const std::string& codeset) {
  return strcasecmp(codeset.c_str(), "UTF-8") == 0 || strcasecmp(codeset.c_str(), "utf8") == 0;
}

// The C and POSIX locales' own set: plain ASCII, taken as UTF-8.
constexpr const char* kCLocaleCodeset = "ANSI_X3.4-1968";

}  // namespace

Charset CharsetNamed(const char* codeset) {
  Charset charset;
  if (IsUtf8Name(codeset) || std::strcmp(codeset, kCLocaleCodeset) == 0) return charset;
  const iconv_t cd = iconv_open(codeset, "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return charset;
  charset.utf8 = false;
  for (int code = 128; code < 256; ++code) {
    char in = static_cast<char>(code), out[8];
    char* inPtr = &in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // from the initial state
    const bool converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
    const auto byte = static_cast<uint8_t>(out[0]);
    // One byte of its own, and none a terminal takes for a control code.
    if (converted && outPtr == out + 1 && byte >= 160) charset.byteOf[code - 128] = byte;
  }
  iconv_close(cd);
  return charset;
}

Charset LocaleCharset() {
  // A name that says UTF-8 is taken at its word: it means UTF-8 even for a
  // locale not installed here, and loading an installed one only to read its
  // character set back costs more than printing a whole sheet.
  const char* name = NamedCtypeLocale();
  if (name && IsUtf8Name(CodesetOfName(name))) return Charset{};
  if (std::setlocale(LC_CTYPE, "")) {
    const char* codeset = nl_langinfo(CODESET);
    return codeset ? CharsetNamed(codeset) : Charset{};
  }
  // A locale that is named but not installed on this machine still tells
  // what the terminal expects: fi_FI.ISO-8859-15 means that set even without
  // its files. A name without a set leaves the C locale, so UTF-8.
  const std::string codeset = name ? CodesetOfName(name) : std::string();
  return codeset.empty() ? Charset{} : CharsetNamed(codeset.c_str());
}
