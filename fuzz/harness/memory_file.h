#pragma once
// A file in memory (memfd) that a fuzz target refills with each input and that
// the program opens by name, as /proc/self/fd/N.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct MemoryFile {
  int fd = -1;
  char path[32] = {};
};

// Creates the file; a failure ends the process, as nothing can be fuzzed.
void CreateMemoryFile(MemoryFile& file);
// Makes the file zeros NUL bytes (a hole, which costs nothing) followed by bytes.
void FillMemoryFile(const MemoryFile& file, std::int64_t zeros, std::string_view bytes);
