#pragma once
// The colours given to written bytes: a PC text attribute whose foreground and
// background may also be the terminal's own default colours, which is what the
// console starts with (a terminal cannot report the colours under the cursor).

#include <cstdint>

struct Attribute {
  static constexpr int kDefault = -1;
  int foreground = kDefault;  // PC colour 0-15, or kDefault
  int background = kDefault;  // PC colour 0-7, or kDefault
  bool blink = false;

  friend bool operator==(const Attribute&, const Attribute&) = default;
};

// A colour of 0-15 becomes the foreground with blink off; above 15 its low four
// bits become the foreground and blink goes on. The background stays.
Attribute WithForeground(Attribute attribute, std::uint8_t colour);
// The background becomes the colour's low three bits; the rest stays.
Attribute WithBackground(Attribute attribute, std::uint8_t colour);

// The SGR sequence that selects the attribute on an ANSI terminal, written into
// out (at least 24 bytes); returns its length.
int AnsiSequence(const Attribute& attribute, char* out);
