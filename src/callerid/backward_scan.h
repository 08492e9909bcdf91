#pragma once
// The search of the mailer log, without the console's output. The log is read
// backwards in blocks, yet every result is the one of the plain reading, which
// reads one byte per step from the start offset down, puts each byte but LF in
// front of the line it assembles (keeping the line's first 255 characters), and
// at each CR stores the line (that CR first, upper-cased) and looks for the
// marker in it.

#include <cstdint>
#include <span>

#include "files/record_input.h"
#include "text/short_text.h"

// Blocks of this size keep the reading near the speed of copying memory.
constexpr std::size_t kLogBlockSize = std::size_t{128} * 1024;

// Scans log from offset start (0 or more) down, reading into block (any size
// from 1 byte; the reads grow from 8 KiB up to its size). Stops at the first
// stored line holding marker (callerNumber is then set from it), after the
// byte at offset 1 has been read (or the one step at offset 0 when start is
// 0), after 20 stored lines, or when a key is waiting at the console (looked
// at after the first byte and after each read; the key is not taken).
// position is then the offset the next step would read. False when a read
// failed or found no byte: callerNumber is then empty and position is one
// below the offset that failed.
bool ScanLogBackwards(const RecordInput& log, std::int64_t start, const ShortText& marker, std::span<char> block,
                      ShortText& callerNumber, std::int64_t& position);
