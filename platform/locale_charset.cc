#include "platform/locale_charset.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

bool NameSaysUtf8(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  return codeset.size() >= 4 && (strncasecmp(codeset.data(), "utf-8", codeset.size()) == 0 ||
                                 strncasecmp(codeset.data(), "utf8", codeset.size()) == 0);
}

}  // namespace

bool LocaleIsUtf8() {
  // A name that says UTF-8 is taken at its word: it means UTF-8 even for a
  // locale not installed here, and loading an installed one only to read its
  // character set back costs more than printing a whole sheet.
  const char* name = NamedCtypeLocale();
  if (name && NameSaysUtf8(name)) return true;
  if (!std::setlocale(LC_CTYPE, "")) return false;
  const char* codeset = nl_langinfo(CODESET);
  return codeset && std::strcmp(codeset, "UTF-8") == 0;
}
