// A whole file's bytes, read with the system's calls: the C++ streams would
// bring their locale machinery into the program's start for one small file.
#pragma once

#include <optional>
#include <string>

// Nothing when the file cannot be opened; the bytes read before an error otherwise.
std::optional<std::string> FileBytes(const std::string& path);
