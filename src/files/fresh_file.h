#pragma once
// A fresh file: made beside the file it is to replace, under a name no one
// uses yet, written whole, then renamed over that file (or removed), so that
// no one ever sees it half written. Its name is a prefix, the process id and
// a number counted up through the process: ".tolva-node-1234-0".

#include <csignal>
#include <cstddef>

#include "files/descriptor.h"

inline constexpr std::size_t kFreshNameSize = 64;

// The fresh file from just before it may exist until it is in place or
// removed: its directory and name, set before armed, so that a signal handler
// that finds it armed may remove it.
struct FreshFile {
  int directory = -1;
  char name[kFreshNameSize] = {};
  volatile std::sig_atomic_t armed = 0;
};

// Makes it in directory, open for writing, mode 0600 whatever the umask;
// false (errno set, fresh disarmed, nothing left) when none can be made.
bool CreateFreshFile(int directory, const char* prefix, FreshFile& fresh, Descriptor& file);
// Renames it over name in its directory, and disarms it; false (errno set)
// otherwise, when it stays armed.
bool PutFreshFileInPlace(FreshFile& fresh, const char* name);
// Removes it when armed, and disarms it, keeping errno. Safe in a signal
// handler.
void RemoveFreshFile(FreshFile& fresh);
