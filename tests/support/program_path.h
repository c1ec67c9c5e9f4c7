// Where the end-to-end tests find the programs under test: as built, or,
// with PROGRAMS_DIR set, in that folder (installed ones, such as /usr/bin).
#pragma once

#include <stdlib.h>

#include <string>

inline std::string ProgramPath(const std::string& name, const std::string& built) {
  const char* dir = std::getenv("PROGRAMS_DIR");
  return dir != nullptr && *dir != '\0' ? std::string(dir) + "/" + name : built;
}
