#include "config/config_line_reader.h"

#include "text/characters.h"

namespace {

// Passes over what is left of the line: every byte up to and including the
// next CR, and an LF right after it. A Ctrl-Z stops the skip and stays unread.
void SkipLineEnd(TextInput& input) {
  unsigned char byte;
  while (PeekTextByte(input, byte) && byte != kCtrlZ) {
    SkipTextByte(input);
    if (byte == kCarriageReturn) {
      if (PeekTextByte(input, byte) && byte == kLineFeed) SkipTextByte(input);
      return;
    }
  }
}

}  // namespace

void ReadConfigLine(TextInput& input, ShortText& line) {
  line.Clear();
  unsigned char byte;
  while (line.Length() < ShortText::kMaxLength && PeekTextByte(input, byte) && byte != kCarriageReturn &&
         byte != kCtrlZ) {
    line.Append(byte);
    SkipTextByte(input);
  }
  SkipLineEnd(input);
}

bool ConfigInputEnded(TextInput& input) {
  unsigned char byte;
  return !PeekTextByte(input, byte) || byte == kCtrlZ;
}
