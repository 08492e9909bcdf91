#include "call/mailer_delta.h"

#include <array>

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

enum ByteClass : unsigned char { kOtherByte, kWordByte, kCrByte, kLfByte };

// Letters and digits make words; CR and LF may end lines.
constexpr std::array<unsigned char, 256> kByteClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (std::size_t byte = '0'; byte <= '9'; ++byte) classes[byte] = kWordByte;
  for (std::size_t byte = 'A'; byte <= 'Z'; ++byte) classes[byte] = kWordByte;
  for (std::size_t byte = 'a'; byte <= 'z'; ++byte) classes[byte] = kWordByte;
  classes[kCarriageReturn] = kCrByte;
  classes[kLineFeed] = kLfByte;
  return classes;
}();

// RING and CONNECT move the line's call on, in the order they stand in it.
// The call itself moves when the line ends: a line not yet ended changes
// nothing.
void TakeRing(MailerDelta& delta) {
  if (delta.linePhase == CallPhase::Answered) delta.lineBeginsCall = true;
  delta.linePhase = CallPhase::Ringing;
}

void TakeConnect(MailerDelta& delta) {
  delta.linePhase = CallPhase::Answered;
  delta.lineAnswers = true;
}

bool SpellsUpperCased(const unsigned char* word, std::string_view spelled) {
  for (std::size_t at = 0; at < spelled.size(); ++at) {
    if (UpperByte(word[at]) != static_cast<unsigned char>(spelled[at])) return false;
  }
  return true;
}

// A word that lies whole within the bytes given at once.
void TakeWholeWord(MailerDelta& delta, const unsigned char* word, std::size_t length) {
  if (length == kRing.size() && SpellsUpperCased(word, kRing)) TakeRing(delta);
  if (length == kConnect.size() && SpellsUpperCased(word, kConnect)) TakeConnect(delta);
}

// A word that runs across the ends of the bytes given, a byte at a time.
void TakeWordByte(MailerDelta& delta, unsigned char byte) {
  if (delta.wordLength == 0) delta.mayBeRing = delta.mayBeConnect = true;
  const auto at = static_cast<std::size_t>(delta.wordLength);
  const auto upper = static_cast<char>(UpperByte(byte));
  delta.mayBeRing = delta.mayBeRing && at < kRing.size() && kRing[at] == upper;
  delta.mayBeConnect = delta.mayBeConnect && at < kConnect.size() && kConnect[at] == upper;
  // Longer than CONNECT, the word is neither; its length need not grow on.
  if (delta.wordLength <= static_cast<int>(kConnect.size())) ++delta.wordLength;
}

void EndWord(MailerDelta& delta) {
  if (delta.wordLength == static_cast<int>(kRing.size()) && delta.mayBeRing) TakeRing(delta);
  if (delta.wordLength == static_cast<int>(kConnect.size()) && delta.mayBeConnect) TakeConnect(delta);
  delta.wordLength = 0;
}

// The first bytes of the line's text, LF left out: all that is kept of it.
void KeepLineText(MailerDelta& delta, std::string_view text) {
  for (std::size_t at = 0; at < text.size() && delta.line.size() < kMostWholeLineBytes; ++at) {
    if (text[at] != kLineFeed) delta.line.push_back(text[at]);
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
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const std::int64_t before = delta.seen;
  std::size_t lineFrom = 0;  // where the line being read stands in bytes
  std::size_t at = 0;
  while (at < size) {
    const unsigned char byteClass = kByteClasses[data[at]];
    if (byteClass == kWordByte) {
      const std::size_t word = at;
      while (at < size && kByteClasses[data[at]] == kWordByte) ++at;
      if (delta.wordLength == 0 && at < size) {
        TakeWholeWord(delta, data + word, at - word);
      } else {
        for (std::size_t byte = word; byte < at; ++byte) TakeWordByte(delta, data[byte]);
        if (at < size) EndWord(delta);
      }
      continue;
    }
    if (delta.wordLength > 0) EndWord(delta);
    if (byteClass == kCrByte || (byteClass == kLfByte && delta.lineEnds == LineEnds::CrOrLf)) {
      KeepLineText(delta, bytes.substr(lineFrom, at - lineFrom));
      EndLine(delta);
      delta.used = delta.lineStart = before + static_cast<std::int64_t>(at + 1);
      lineFrom = at + 1;
    }
    ++at;
  }
  KeepLineText(delta, bytes.substr(lineFrom));
  delta.seen = before + static_cast<std::int64_t>(size);
}
