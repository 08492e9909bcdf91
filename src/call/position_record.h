#pragma once
// Where the mailer's log stood after the node's previous call: one line,
// "DEVICE INODE OFFSET PATH" and LF, in LOGFILE.position beside LOGFILE for
// MAILER_LOG, or where record_paths.h says for LOGFILE alone.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

struct LogPosition {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t offset = 0;
  std::string path;  // MAILER_LOG as it was given, or LOGFILE as Tolva finds it
};

inline constexpr char kPositionRecordSuffix[] = ".position";

// False when the text is no such line (the record cannot be trusted).
bool ParseLogPosition(std::string_view text, LogPosition& position);
// The record in the file open as fd; false when it cannot be read (errno
// set) or holds no such line (errno 0).
bool ReadLogPosition(int fd, LogPosition& position);
std::string FormatLogPosition(const LogPosition& position);
