// The reduction of what a mailer added to its log (TakeMailerBytes) against a
// plain reading of the whole stream by the rule of the calls: the same line
// kept, at the same place, and the same bytes used however the stream is cut
// into the pieces the reads give; the line kept is one Tolva reads whole and
// holds the marker.
//
// The input: the marker (a length byte, then its bytes, a-z upper-cased as
// MODEMSTRING is), a byte whose low 4 bits are the number of cuts and whose
// next bit reads the lines as Tolva's scan does (CR alone ends a line), each
// cut's place (2 bytes, modulo the stream's size plus one), then the stream.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "harness/finding.h"
#include "harness/input_bytes.h"
#include "call/caller_id.h"
#include "call/mailer_delta.h"
#include "text/characters.h"

namespace {

constexpr std::size_t kLongestMarker = 255;
constexpr std::size_t kMostCuts = 15;

std::string UpperCased(std::string_view bytes) {
  std::string upper;
  for (const char byte : bytes) upper += static_cast<char>(UpperByte(static_cast<unsigned char>(byte)));
  return upper;
}

bool IsLineEnd(char byte, LineEnds lineEnds) { return byte == '\r' || (byte == '\n' && lineEnds == LineEnds::CrOrLf); }

bool IsWordByte(char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// The first bytes of a line that Tolva reads, when they hold the marker.
bool MarkerWithinReach(std::string_view text, std::string_view marker) {
  return !marker.empty() && UpperCased(text.substr(0, kMostWholeLineBytes)).find(marker) != std::string::npos;
}

struct Plain {
  std::string kept;
  std::int64_t keptStart = 0;
  std::int64_t used = 0;
};

// The stream read whole, line by line: each line's words in turn (runs of
// letters and digits, upper-cased), then whether the line counts.
Plain PlainReading(std::string_view stream, std::string_view marker, LineEnds lineEnds) {
  enum { Before, Ringing, Answered } phase = Before;
  Plain plain;
  std::size_t start = 0;
  for (std::size_t at = 0; at < stream.size(); ++at) {
    if (!IsLineEnd(stream[at], lineEnds)) continue;
    const std::string_view line = stream.substr(start, at - start);
    bool answers = false;
    bool beginsCall = false;
    for (std::size_t word = 0; word < line.size();) {
      if (!IsWordByte(line[word])) {
        ++word;
        continue;
      }
      std::size_t end = word;
      while (end < line.size() && IsWordByte(line[end])) ++end;
      const std::string upper = UpperCased(line.substr(word, end - word));
      if (upper == "RING") {
        if (phase == Answered) {
          plain.kept.clear();
          beginsCall = true;
        }
        phase = Ringing;
      } else if (upper == "CONNECT") {
        phase = Answered;
        answers = true;
      }
      word = end;
    }
    std::string text(line);
    if (lineEnds == LineEnds::CrAlone) std::erase(text, '\n');
    if (phase != Answered && !answers && !beginsCall && MarkerWithinReach(text, marker)) {
      plain.kept = text.substr(0, kMostWholeLineBytes);
      plain.keptStart = static_cast<std::int64_t>(start);
    }
    start = at + 1;
    plain.used = static_cast<std::int64_t>(start);
  }
  return plain;
}

MailerDelta Taken(std::string_view marker, LineEnds lineEnds, std::string_view stream,
                  const std::vector<std::size_t>& cuts) {
  MailerDelta delta;
  delta.marker = marker;
  delta.lineEnds = lineEnds;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    TakeMailerBytes(delta, stream.substr(from, cut - from));
    from = cut;
  }
  TakeMailerBytes(delta, stream.substr(from));
  return delta;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputBytes input(data, size);
  const std::string marker = UpperCased(input.Text(kLongestMarker));
  const std::uint8_t shape = input.Byte();
  const LineEnds lineEnds = (shape & 0x10) != 0 ? LineEnds::CrAlone : LineEnds::CrOrLf;
  std::vector<std::uint16_t> places(shape % (kMostCuts + 1));
  for (std::uint16_t& place : places) place = input.Number16();
  const std::string_view stream = input.rest;
  std::vector<std::size_t> cuts;
  for (const std::uint16_t place : places) cuts.push_back(place % (stream.size() + 1));
  std::sort(cuts.begin(), cuts.end());

  const MailerDelta whole = Taken(marker, lineEnds, stream, {});
  const MailerDelta cut = Taken(marker, lineEnds, stream, cuts);
  if (cut.kept != whole.kept || cut.keptStart != whole.keptStart || cut.used != whole.used || cut.seen != whole.seen) {
    Finding(
        "marker %s, stream %s cut in %zu places: kept %s at %lld, used %lld; taken whole: kept %s at %lld, used %lld",
        Quoted(marker).c_str(), Quoted(stream).c_str(), cuts.size(), Quoted(cut.kept).c_str(),
        static_cast<long long>(cut.keptStart), static_cast<long long>(cut.used), Quoted(whole.kept).c_str(),
        static_cast<long long>(whole.keptStart), static_cast<long long>(whole.used));
  }
  const auto streamSize = static_cast<std::int64_t>(stream.size());
  if (whole.seen != streamSize) {
    Finding("stream of %lld bytes, %lld seen", static_cast<long long>(streamSize), static_cast<long long>(whole.seen));
  }
  if (!whole.kept.empty()) {
    const bool lineEndInside =
        std::any_of(whole.kept.begin(), whole.kept.end(), [](char byte) { return byte == '\r' || byte == '\n'; });
    if (whole.kept.size() > kMostWholeLineBytes || !MarkerWithinReach(whole.kept, marker) || lineEndInside) {
      Finding("kept line %s (%zu bytes) is not a line of at most %zu bytes holding the marker %s",
              Quoted(whole.kept).c_str(), whole.kept.size(), kMostWholeLineBytes, Quoted(marker).c_str());
    }
  }
  const Plain plain = PlainReading(stream, marker, lineEnds);
  if (whole.kept != plain.kept || (!plain.kept.empty() && whole.keptStart != plain.keptStart) ||
      whole.used != plain.used) {
    Finding("marker %s, stream %s: kept %s at %lld, used %lld; read whole: kept %s at %lld, used %lld",
            Quoted(marker).c_str(), Quoted(stream).c_str(), Quoted(whole.kept).c_str(),
            static_cast<long long>(whole.keptStart), static_cast<long long>(whole.used), Quoted(plain.kept).c_str(),
            static_cast<long long>(plain.keptStart), static_cast<long long>(plain.used));
  }
  return 0;
}
