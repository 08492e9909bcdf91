/*
 * Keeps one memory file per MemoryFile and rewrites it in place, so its descriptor and path stay
 * the same from one filling to the next.
 */
#include "harness/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Abandon(const char* what) {
  std::perror(what);
  std::abort();
}

void Create(MemoryFile& file) {
  file.fd = memfd_create("tolva-fuzz", MFD_CLOEXEC);
  if (file.fd < 0) Abandon("memfd_create");
  std::snprintf(file.path, sizeof file.path, "/proc/self/fd/%d", file.fd);
}

}  // namespace

void FillMemoryFile(MemoryFile& file, std::int64_t zeros, std::string_view bytes) {
  if (file.fd < 0) Create(file);
  // Emptied first, so that the hole holds no byte of an earlier input.
  if (ftruncate(file.fd, 0) != 0 || ftruncate(file.fd, zeros) != 0) Abandon("ftruncate");
  std::size_t written = 0;
  while (written < bytes.size()) {
    // A write may take fewer bytes than asked: with 480 zeros and 60 of 100 bytes written, the
    // next one starts at 540.
    const ssize_t got =
        pwrite(file.fd, bytes.data() + written, bytes.size() - written, zeros + static_cast<std::int64_t>(written));
    if (got <= 0) Abandon("pwrite");
    written += static_cast<std::size_t>(got);
  }
}
