#pragma once
// What the mailer added to its log since the node's previous call, reduced to
// the lines Tolva may take the caller's number from.
//
// A line is a run of bytes ended by CR or LF (any line ends, CR LF, LF alone,
// CR alone). Only whole lines count: a last line not yet ended is left for
// the next call, so the bytes used end after the last CR or LF. A line is
// kept when MODEMSTRING (upper case) stands in its first 254 bytes with a-z
// upper-cased, the part of a line that Tolva reads; it is kept as those
// bytes, followed by CR LF.

#include <cstdint>
#include <string>
#include <string_view>

#include "node/caller_id.h"

struct MailerDelta {
  std::string marker;     // MODEMSTRING
  std::string kept;       // the kept lines, each ended by CR LF
  std::int64_t used = 0;  // bytes up to and including the last line end
  std::int64_t seen = 0;  // bytes given so far
  std::string line;       // the first bytes of the line being read
};

// Takes the next bytes of the log, in order.
void TakeMailerBytes(MailerDelta& delta, std::string_view bytes);
