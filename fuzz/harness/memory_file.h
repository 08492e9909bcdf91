#pragma once
// A file in memory (memfd) that a fuzz target refills with each input and that
// the program opens by name, as /proc/self/fd/N. It is made at its first
// filling.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct MemoryFile {
  int fd = -1;
  char path[32] = {};
};

// Makes the file zeros NUL bytes (a hole, which costs nothing) followed by
// bytes. A failure ends the process, as nothing can be fuzzed.
void FillMemoryFile(MemoryFile& file, std::int64_t zeros, std::string_view bytes);
