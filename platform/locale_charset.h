// Whether the user's locale (LC_ALL, LC_CTYPE or LANG) uses UTF-8.
#pragma once

bool LocaleIsUtf8();
