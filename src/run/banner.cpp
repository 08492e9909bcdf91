/*
 * Draws the start-up banner on a cleared console: a box in light grey on blue, then a title and
 * version on black. The helpers write at the cursor, so the order of the calls is the layout from
 * top to bottom, and a colour holds until the next one is set.
 */
#include "run/banner.h"

#include "console/colours.h"
#include "console/console.h"

namespace {

// Code page 437 box-drawing bytes.
constexpr unsigned char kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
constexpr unsigned char kHorizontal = 0xC4, kVertical = 0xB3;
// Columns between the two vertical bars; every row of the box has to fill exactly these for the
// right edge to line up.
constexpr int kInnerWidth = 71;

// The banner's words are fixed, its version among them: they stay as the
// first release worded them, whatever --version names.
constexpr char kBannerVersion[] = "1.03";

using colour::kBlack, colour::kBlue, colour::kLightGrey, colour::kLightCyan, colour::kWhite;

void WriteRepeated(unsigned char byte, int count) {
  for (int i = 0; i < count; ++i) WriteText(byte);
}

void WriteBorder(unsigned char left, unsigned char right) {
  WriteText(left);
  WriteRepeated(kHorizontal, kInnerWidth);
  WriteText(right);
  WriteLineEnd();
}

// Neither pads nor cuts, so the text must bring all 71 columns itself, its blanks at both ends
// included.
void WriteBoxLine(const ShortText& text) {
  WriteText(kVertical);
  WriteText(text);
  WriteText(kVertical);
  WriteLineEnd();
}

}  // namespace

void ShowBanner() {
  ClearConsole();
  SetForeground(kLightGrey);
  SetBackground(kBlue);
  WriteBorder(kTopLeft, kTopRight);

  // Written in pieces because one word has its own colour: 1 + 5 + 65 columns make the 71.
  WriteText(kVertical);
  WriteText(" ");
  SetForeground(kLightCyan);
  WriteText("Tolva");
  SetForeground(kLightGrey);
  WriteText(" - Searches the Mailer Logfile and extracts the telephone number ");
  WriteText(kVertical);
  WriteLineEnd();

  WriteBoxLine(" if you modem and phone company support this feature. It then searches ");
  WriteBoxLine(" the Maximus user.bbs file to find the name of the caller and presents ");
  WriteText(kVertical);
  WriteText(" it to the caller on login.");
  // The text before it takes 27 columns, and 27 + 44 = 71; a change of wording needs a new count
  // here.
  WriteRepeated(' ', 44);
  WriteText(kVertical);
  WriteLineEnd();
  WriteBorder(kBottomLeft, kBottomRight);

  // Back to black before the lines below, which would otherwise continue the box's blue.
  SetBackground(kBlack);
  SetForeground(kWhite);
  WriteText("                 Caller ID and auto-login for the BBS start-up batch");
  WriteLineEnd();
  WriteText("                 Version: ");
  WriteText(kBannerVersion);
  WriteLineEnd();
  WriteLineEnd();
  SetForeground(kLightGrey);
}
