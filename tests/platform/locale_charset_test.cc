#include "platform/locale_charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The environment names the locale; an installed one is asked for its
// character set, a named one that is not installed is read by its name.
TEST(LocaleCharset, Utf8FromTheEnvironment) {
  struct Case { const char* lcAll; const char* lang; bool utf8; };
  const Case cases[] = {
      {"C", nullptr, false},
      {"C.UTF-8", nullptr, true},
      {"xx_NOT_INSTALLED.UTF-8", nullptr, true},
      {"xx_NOT_INSTALLED.utf8", nullptr, true},
      {"xx_NOT_INSTALLED.ISO-8859-1", nullptr, false},
      {"xx_NOT_INSTALLED@euro", nullptr, false},
      {nullptr, "xx_NOT_INSTALLED.UTF-8", true},  // LANG when LC_ALL and LC_CTYPE are unset
      {"", "C", false},                         // an empty LC_ALL does not count
  };
  for (const Case& c : cases) {
    unsetenv("LC_CTYPE");
    if (c.lcAll) setenv("LC_ALL", c.lcAll, 1); else unsetenv("LC_ALL");
    if (c.lang) setenv("LANG", c.lang, 1); else unsetenv("LANG");
    EXPECT_EQ(LocaleIsUtf8(), c.utf8) << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
                                      << " LANG=" << (c.lang ? c.lang : "(unset)");
  }
}

}  // namespace
