/*
 * Cuts the mailer's log, handed over in blocks of any size, into lines and keeps those that hold
 * the marker. A line may be spread over several calls: its start waits in delta.line until a CR or
 * LF comes.
 */
#include "node/mailer_delta.h"

#include "text/characters.h"

namespace {

bool HoldsMarker(const std::string& line, const std::string& marker) {
  if (marker.empty() || marker.size() > line.size()) return false;
  for (std::size_t start = 0; start + marker.size() <= line.size(); ++start) {
    std::size_t matched = 0;
    while (matched < marker.size() && UpperByte(static_cast<unsigned char>(line[start + matched])) ==
                                          static_cast<unsigned char>(marker[matched])) {
      ++matched;
    }
    if (matched == marker.size()) return true;
  }
  return false;
}

void EndLine(MailerDelta& delta) {
  if (HoldsMarker(delta.line, delta.marker)) delta.kept.append(delta.line).append("\r\n");
  delta.line.clear();
}

}  // namespace

void TakeMailerBytes(MailerDelta& delta, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find_first_of("\r\n");
    const std::string_view piece = bytes.substr(0, end);
    // Bytes past the limit are dropped but still counted in seen, which must stay a true position
    // in the log.
    if (delta.line.size() < kMostWholeLineBytes) {
      delta.line.append(piece.substr(0, kMostWholeLineBytes - delta.line.size()));
    }
    if (end == std::string_view::npos) {
      delta.seen += static_cast<std::int64_t>(bytes.size());
      return;
    }
    delta.seen += static_cast<std::int64_t>(end + 1);
    EndLine(delta);
    // "ab", CR, LF, "cd" leaves used at 4 and seen at 6. The LF after the CR ends an empty line,
    // which is never kept.
    delta.used = delta.seen;
    bytes.remove_prefix(end + 1);
  }
}
