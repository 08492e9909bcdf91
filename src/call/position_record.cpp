#include "call/position_record.h"

#include <cerrno>

#include "files/own_files.h"

namespace {

// Far more than a record with the longest path takes.
constexpr long kMostRecordBytes = 8192;

// Digits up to the next space, as a number; false when there are none, or too many.
template <typename Number>
bool TakeNumber(std::string_view& text, Number& number) {
  std::size_t digits = 0;
  number = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    if (digits == 18) return false;
    number = static_cast<Number>(number * 10 + static_cast<Number>(text[digits] - '0'));
    ++digits;
  }
  if (digits == 0 || digits == text.size() || text[digits] != ' ') return false;
  text.remove_prefix(digits + 1);
  return true;
}

}  // namespace

bool ParseLogPosition(std::string_view text, LogPosition& position) {
  if (text.empty() || text.back() != '\n') return false;
  text.remove_suffix(1);
  if (!TakeNumber(text, position.device) || !TakeNumber(text, position.inode) || !TakeNumber(text, position.offset)) {
    return false;
  }
  if (text.empty() || text.find('\n') != std::string_view::npos) return false;
  position.path = text;
  return true;
}

std::string FormatLogPosition(const LogPosition& position) {
  return std::to_string(position.device) + " " + std::to_string(position.inode) + " " +
         std::to_string(position.offset) + " " + position.path + "\n";
}

bool ReadLogPosition(int fd, LogPosition& position) {
  char text[kMostRecordBytes];
  const long got = ReadFileStart(fd, text, sizeof text);
  if (got < 0) return false;
  errno = 0;
  return got < kMostRecordBytes && ParseLogPosition({text, static_cast<std::size_t>(got)}, position);
}
