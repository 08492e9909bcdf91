// The reduction of what a mailer added to its log (TakeMailerBytes) against a
// plain reading of the whole stream: the same kept lines and the same bytes
// used however the stream is cut into the pieces the reads give, and each
// kept line as a caller-ID line of LOGFILE must be.
//
// The input: the marker (a length byte, then its bytes, a-z upper-cased as
// MODEMSTRING is), the number of cuts (a byte, modulo 16) and each cut's
// place (2 bytes, modulo the stream's size plus one), then the stream itself.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "harness/finding.h"
#include "harness/input_bytes.h"
#include "node/caller_id.h"
#include "node/mailer_delta.h"
#include "text/characters.h"

namespace {

constexpr std::size_t kLongestMarker = 255;
constexpr std::size_t kMostCuts = 15;

bool IsLineEnd(char byte) { return byte == '\r' || byte == '\n'; }

std::string UpperCased(std::string_view bytes) {
  std::string upper;
  for (const char byte : bytes) upper += static_cast<char>(UpperByte(static_cast<unsigned char>(byte)));
  return upper;
}

// The first bytes of a line that Tolva reads, when they hold the marker.
bool MarkerWithinReach(std::string_view line, std::string_view marker) {
  return !marker.empty() && UpperCased(line.substr(0, kMostWholeLineBytes)).find(marker) != std::string::npos;
}

struct Plain {
  std::string kept;
  std::int64_t used = 0;
};

// The stream read whole: every run of bytes that a CR or an LF ends is a
// line; the bytes after the last line end belong to no line yet.
Plain PlainReading(std::string_view stream, std::string_view marker) {
  Plain plain;
  std::size_t start = 0;
  for (std::size_t at = 0; at < stream.size(); ++at) {
    if (!IsLineEnd(stream[at])) continue;
    const std::string_view line = stream.substr(start, at - start);
    if (MarkerWithinReach(line, marker)) plain.kept.append(line.substr(0, kMostWholeLineBytes)).append("\r\n");
    start = at + 1;
    plain.used = static_cast<std::int64_t>(start);
  }
  return plain;
}

MailerDelta Taken(std::string_view marker, std::string_view stream, const std::vector<std::size_t>& cuts) {
  MailerDelta delta;
  delta.marker = marker;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    TakeMailerBytes(delta, stream.substr(from, cut - from));
    from = cut;
  }
  TakeMailerBytes(delta, stream.substr(from));
  return delta;
}

// Each kept line: the marker within its first 254 bytes, no CR or LF inside,
// CR LF at its end.
void CheckKeptLines(const std::string& kept, std::string_view marker) {
  std::size_t start = 0;
  while (start < kept.size()) {
    const std::size_t end = kept.find("\r\n", start);
    if (end == std::string::npos) Finding("kept lines %s: the last one does not end in CR LF", Quoted(kept).c_str());
    const std::string_view line = std::string_view(kept).substr(start, end - start);
    if (std::any_of(line.begin(), line.end(), IsLineEnd)) {
      Finding("kept line %s holds a CR or LF", Quoted(line).c_str());
    }
    if (line.size() > kMostWholeLineBytes || !MarkerWithinReach(line, marker)) {
      Finding("kept line %s (%zu bytes) does not hold the marker %s in its first %zu bytes", Quoted(line).c_str(),
              line.size(), Quoted(marker).c_str(), kMostWholeLineBytes);
    }
    start = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputBytes input(data, size);
  const std::string marker = UpperCased(input.Text(kLongestMarker));
  std::vector<std::uint16_t> places(input.Byte() % (kMostCuts + 1));
  for (std::uint16_t& place : places) place = input.Number16();
  const std::string_view stream = input.rest;
  std::vector<std::size_t> cuts;
  for (const std::uint16_t place : places) cuts.push_back(place % (stream.size() + 1));
  std::sort(cuts.begin(), cuts.end());

  const MailerDelta whole = Taken(marker, stream, {});
  const MailerDelta cut = Taken(marker, stream, cuts);
  if (cut.kept != whole.kept || cut.used != whole.used || cut.seen != whole.seen) {
    Finding("marker %s, stream %s cut in %zu places: kept %s, used %lld; taken whole: kept %s, used %lld",
            Quoted(marker).c_str(), Quoted(stream).c_str(), cuts.size(), Quoted(cut.kept).c_str(),
            static_cast<long long>(cut.used), Quoted(whole.kept).c_str(), static_cast<long long>(whole.used));
  }
  const auto streamSize = static_cast<std::int64_t>(stream.size());
  if (whole.seen != streamSize) {
    Finding("stream of %lld bytes, %lld seen", static_cast<long long>(streamSize), static_cast<long long>(whole.seen));
  }
  const bool usedEndsALine =
      whole.used == 0 || (whole.used <= streamSize && IsLineEnd(stream[static_cast<std::size_t>(whole.used - 1)]));
  if (!usedEndsALine || std::any_of(stream.begin() + std::min(whole.used, streamSize), stream.end(), IsLineEnd)) {
    Finding("stream %s: used %lld does not end right after its last CR or LF", Quoted(stream).c_str(),
            static_cast<long long>(whole.used));
  }
  CheckKeptLines(whole.kept, marker);
  const Plain plain = PlainReading(stream, marker);
  if (whole.kept != plain.kept || whole.used != plain.used) {
    Finding("marker %s, stream %s: kept %s, used %lld; read whole: kept %s, used %lld", Quoted(marker).c_str(),
            Quoted(stream).c_str(), Quoted(whole.kept).c_str(), static_cast<long long>(whole.used),
            Quoted(plain.kept).c_str(), static_cast<long long>(plain.used));
  }
  return 0;
}
