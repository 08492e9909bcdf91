// Whether a run left the terminal's modes as it found them.
#pragma once

#include <termios.h>

#include <cstring>

namespace e2e {

// The flags and the control characters alike; the speeds are not compared.
inline bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace e2e
