#include "node/mailer_delta.h"

#include "text/characters.h"

namespace {

constexpr std::string_view kRing = "RING";
constexpr std::string_view kConnect = "CONNECT";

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

bool IsWordByte(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool IsLineEnd(const MailerDelta& delta, char byte) {
  return byte == kCarriageReturn || (byte == kLineFeed && delta.lineEnds == LineEnds::CrOrLf);
}

// A word ended: RING and CONNECT move the line's call on, in the order they
// stand in it. The call itself moves when the line ends: a line not yet
// ended changes nothing.
void EndWord(MailerDelta& delta) {
  const int length = delta.wordLength;
  delta.wordLength = 0;
  if (length == static_cast<int>(kRing.size()) && delta.mayBeRing) {
    if (delta.linePhase == CallPhase::Answered) delta.lineBeginsCall = true;
    delta.linePhase = CallPhase::Ringing;
  } else if (length == static_cast<int>(kConnect.size()) && delta.mayBeConnect) {
    delta.linePhase = CallPhase::Answered;
    delta.lineAnswers = true;
  }
}

void TakeWordByte(MailerDelta& delta, unsigned char byte) {
  if (delta.wordLength == 0) delta.mayBeRing = delta.mayBeConnect = true;
  const auto at = static_cast<std::size_t>(delta.wordLength);
  const auto upper = static_cast<char>(UpperByte(byte));
  delta.mayBeRing = delta.mayBeRing && at < kRing.size() && kRing[at] == upper;
  delta.mayBeConnect = delta.mayBeConnect && at < kConnect.size() && kConnect[at] == upper;
  // Longer than CONNECT, the word is neither; its length need not grow on.
  if (delta.wordLength <= static_cast<int>(kConnect.size())) ++delta.wordLength;
}

// The bytes of one line's text, no line end among them.
void TakeText(MailerDelta& delta, std::string_view text) {
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    if (IsWordByte(byte)) {
      TakeWordByte(delta, byte);
    } else if (delta.wordLength > 0) {
      EndWord(delta);
    }
    if (character != kLineFeed && delta.line.size() < kMostWholeLineBytes) delta.line.push_back(character);
  }
}

void EndLine(MailerDelta& delta) {
  if (delta.wordLength > 0) EndWord(delta);
  if (delta.lineBeginsCall) delta.kept.clear();
  delta.phase = delta.linePhase;
  // A line that answers, or begins a call after an answer, gives no number.
  if (delta.phase != CallPhase::Answered && !delta.lineAnswers && !delta.lineBeginsCall &&
      HoldsMarker(delta.line, delta.marker)) {
    delta.kept = delta.line;
    delta.keptStart = delta.lineStart;
  }
  delta.line.clear();
  delta.lineAnswers = false;
  delta.lineBeginsCall = false;
}

}  // namespace

void TakeMailerBytes(MailerDelta& delta, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t end = 0;
    while (end < bytes.size() && !IsLineEnd(delta, bytes[end])) ++end;
    TakeText(delta, bytes.substr(0, end));
    if (end == bytes.size()) {
      delta.seen += static_cast<std::int64_t>(bytes.size());
      return;
    }
    delta.seen += static_cast<std::int64_t>(end + 1);
    EndLine(delta);
    delta.used = delta.seen;
    delta.lineStart = delta.seen;
    bytes.remove_prefix(end + 1);
  }
}
