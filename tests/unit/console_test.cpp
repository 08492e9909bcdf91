/*
 * Checks the console layer by comparing the exact bytes it sends out. Colour rules, ANSI sequences
 * and the CP437 glyph table are tested as plain functions; the rest first points the console at a
 * descriptor with PrepareConsoleOn, then writes and compares ConsoleText with the expected bytes.
 * Output is held until a line end, a colour change or 128 bytes, so where a test reads the text
 * back matters as much as what it wrote. The break tests run the console in a child process, and
 * the key test uses a pseudo-terminal.
 */
#include "console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/attribute.h"
#include "console/colours.h"
#include "console/cp437.h"
#include "support/phase_test.h"

namespace {

using namespace colour;

// The console writes into a file in a temporary directory; the test reads it
// back, also after a death test's child has ended the run.
class ConsoleOnFile : public tolva_test::PhaseTest {
 protected:
  // Call this before writing anything: it sets the kind and width that the expected bytes depend
  // on. The break tests call it inside the child, where the console state is then used.
  void Prepare(ConsoleKind kind, int columns = 80) { PrepareConsoleOn(consoleFd_, kind, columns); }
};

TEST(Attribute, ColourRules) {
  const Attribute start;
  EXPECT_EQ(start.foreground, Attribute::kDefault);
  EXPECT_EQ(start.background, Attribute::kDefault);

  Attribute yellowOnBlue = WithForeground(WithBackground(start, kBlue), kYellow);
  EXPECT_EQ(yellowOnBlue.foreground, kYellow);
  EXPECT_EQ(yellowOnBlue.background, kBlue);
  EXPECT_FALSE(yellowOnBlue.blink);

  EXPECT_EQ(WithBackground(start, kLightBlue).background, kBlue);  // background mod 8
  // Blink arrives as part of the foreground number: kRed + kBlink is taken apart into the colour
  // kRed and the blink flag.
  const Attribute blinking = WithForeground(yellowOnBlue, kRed + kBlink);
  EXPECT_EQ(blinking.foreground, kRed);
  EXPECT_TRUE(blinking.blink);
  EXPECT_EQ(blinking.background, kBlue);
  // A foreground given without kBlink switches blinking off again, so blink belongs to the latest
  // foreground set.
  EXPECT_FALSE(WithForeground(blinking, kLightGrey).blink);
  EXPECT_TRUE(WithBackground(blinking, kBlack).blink);  // the background leaves blink alone
}

TEST(Attribute, AnsiSequences) {
  struct Case {
    Attribute attribute;
    const char* expected;
  };
  // Each sequence names all three properties, so it does not depend on what the terminal showed
  // before. Dark foregrounds count from 30 and bright ones from 90, backgrounds from 40; 39 and 49
  // are the terminal's defaults, and 5 or 25 turns blink on or off.
  const Case cases[] = {
      {Attribute{}, "\x1b[39;49;25m"},
      {Attribute{kLightGrey, kBlue, false}, "\x1b[37;44;25m"},
      {Attribute{kLightCyan, kBlue, false}, "\x1b[96;44;25m"},  // bright cyan
      {Attribute{kYellow, kBlack, false}, "\x1b[93;40;25m"},    // bright brown
      {Attribute{kRed, kBrown, true}, "\x1b[31;43;5m"},         // blinking
      {Attribute{kLightBlue, Attribute::kDefault, false}, "\x1b[94;49;25m"},
  };
  for (const Case& c : cases) {
    char sequence[24];
    const int length = AnsiSequence(c.attribute, sequence);
    // The returned length bounds the comparison, so nothing here relies on a terminating NUL.
    EXPECT_EQ(std::string(sequence, static_cast<std::size_t>(length)), c.expected);
  }
}

TEST(Cp437, GlyphsOfControlAndHighBytes) {
  EXPECT_EQ(Cp437Glyph(0), " ");
  EXPECT_EQ(Cp437Glyph(9), "○");
  EXPECT_EQ(Cp437Glyph(27), "←");
  EXPECT_EQ(Cp437Glyph('A'), "A");
  EXPECT_EQ(Cp437Glyph(127), "⌂");
  EXPECT_EQ(Cp437Glyph(0xB3), "│");
  EXPECT_EQ(Cp437Glyph(0xDA), "┌");
  EXPECT_EQ(Cp437Glyph(0xE1), "ß");
  EXPECT_EQ(Cp437Glyph(255), "\u00a0");
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view glyph = Cp437Glyph(static_cast<unsigned char>(byte));
    ASSERT_FALSE(glyph.empty()) << byte;
    // No raw control byte or escape ever comes from data.
    if (glyph.size() == 1) {
      // A glyph of one byte is plain ASCII and must be printable; longer glyphs are UTF-8, whose
      // first byte lies above the ASCII range.
      EXPECT_GE(static_cast<unsigned char>(glyph[0]), 32) << byte;
    }
    // DEL is 127 and would pass the check for at least 32, so it is ruled out by itself.
    EXPECT_NE(glyph[0], '\x7f') << byte;
  }
}

TEST_F(ConsoleOnFile, HoldsBytesUntilALineEnd) {
  Prepare(ConsoleKind::Plain);
  WriteText(ShortText("abc"));
  // Three bytes are fewer than 128 and no line has ended, so the file is still empty here.
  EXPECT_EQ(ConsoleText(), "");
  WriteLineEnd();
  EXPECT_EQ(ConsoleText(), "abc\r\n");
}

TEST_F(ConsoleOnFile, HeldBytesReachTheScreenBeforeAColourChangeAndAfter128Bytes) {
  Prepare(ConsoleKind::Terminal);
  WriteText(ShortText("x"));
  SetForeground(kYellow);
  // The colour change pushes out the "x" written in the old colour, but its own sequence is not in
  // the file yet; it comes with the next bytes that are sent.
  EXPECT_EQ(ConsoleText(), "x");
  WriteText(ShortText(std::string(127, 'y')));
  EXPECT_EQ(ConsoleText(), "x");
  // With 127 bytes held nothing moves; this one makes 128, and the pending colour sequence goes
  // out followed by all of them.
  WriteText(ShortText("y"));
  EXPECT_EQ(ConsoleText(), "x\x1b[93;49;25m" + std::string(128, 'y'));
}

TEST_F(ConsoleOnFile, PlainTextHasNoSequencesOrWraps) {
  Prepare(ConsoleKind::Plain, 4);
  ClearConsole();
  SetForeground(kYellow);
  SetBackground(kBlue);
  WriteText(ShortText("abcdef"));
  // Even without sequences, byte 27 is shown as its CP437 glyph, while SoundBell sends a real BEL.
  // The six letters also pass a width of 4 without a wrap.
  WriteText(static_cast<unsigned char>(27));
  SoundBell();
  WriteLineEnd();
  EXPECT_EQ(ConsoleText(), "abcdef←\a\r\n");
}

TEST_F(ConsoleOnFile, TerminalClearUsesTheStartColours) {
  Prepare(ConsoleKind::Terminal);
  ClearConsole();
  SetBackground(kBlue);
  // The second clear sends background 44 before erasing, because many terminals fill the erased
  // screen with the current background.
  ClearConsole();
  EXPECT_EQ(ConsoleText(), "\x1b[39;49;25m\x1b[2J\x1b[H\x1b[39;44;25m\x1b[2J\x1b[H");
}

TEST_F(ConsoleOnFile, AWriteThatFillsTheLastColumnWrapsAtOnce) {
  Prepare(ConsoleKind::Terminal, 5);
  ClearConsole();
  // Five characters on five columns fill the row, which is the case that wraps; the later "123"
  // does not reach the edge and gets its line end alone.
  WriteText(ShortText("12345"));
  WriteLineEnd();
  WriteText(ShortText("123"));
  WriteLineEnd();
  const std::string clear = "\x1b[39;49;25m\x1b[2J\x1b[H";
  // The console's own CR LF after the fifth column, then the line end: an empty row.
  EXPECT_EQ(ConsoleText(), clear + "12345\r\n\r\n123\r\n");
}

TEST_F(ConsoleOnFile, BackspaceInTheFirstColumnStaysPut) {
  Prepare(ConsoleKind::Terminal);
  ClearConsole();
  // The first backspace meets column 0 and is dropped. After "ab" the column is 2, so two of the
  // next three are sent and the third is dropped; "c" then lands on the "a".
  WriteText(ShortText("\bab\b\b\bc"));
  WriteLineEnd();
  const std::string clear = "\x1b[39;49;25m\x1b[2J\x1b[H";
  EXPECT_EQ(ConsoleText(), clear + "ab\b\bc\r\n");
}

TEST_F(ConsoleOnFile, EscapeFromDataIsShownAsAGlyph) {
  Prepare(ConsoleKind::Terminal);
  // Both bytes could start a control sequence: 0x1b is ESC, and 0x9b is the one-byte form of ESC [
  // on terminals that take 8-bit controls.
  WriteText(ShortText("\x1b[2J\x9b"));
  WriteLineEnd();
  EXPECT_EQ(ConsoleText(), "←[2J¢\r\n");
}

TEST_F(ConsoleOnFile, ColourSequenceOnlyWhenTheAttributeChanges) {
  Prepare(ConsoleKind::Terminal);
  SetForeground(kLightGrey);
  WriteText(ShortText("a"));
  // Setting the colour already in force adds nothing, so "b" follows "a" directly in the expected
  // text.
  SetForeground(kLightGrey);
  WriteText(ShortText("b"));
  SetBackground(kBlack);
  // The sequence goes between the CR and the LF: were it sent after the LF, the new row would
  // already have scrolled in with the old background.
  WriteLineEnd();  // the scrolled-in row takes the new colours
  EXPECT_EQ(ConsoleText(),
            "\x1b[37;49;25ma"
            "b"
            "\r\x1b[37;40;25m\n");
}

TEST_F(ConsoleOnFile, WriteNumber) {
  Prepare(ConsoleKind::Plain);
  WriteNumber(-499);
  WriteText(ShortText(" "));
  // This is 5 times 2^30, more than 32 bits hold.
  WriteNumber(5368709120LL);
  WriteLineEnd();
  EXPECT_EQ(ConsoleText(), "-499 5368709120\r\n");
}

using ConsoleBreak = ConsoleOnFile;

TEST_F(ConsoleBreak, PendingInterruptCutsALongLineAfter128Bytes) {
  const std::string line(200, 'm');
  // The statement runs in a child process, which ends with 255 and not the 3 it asked for. What it
  // wrote stays in the file, where the parent reads it afterwards.
  EXPECT_EXIT(
      {
        Prepare(ConsoleKind::Plain);
        RaiseBreak();
        WriteText(ShortText(line));
        WriteLineEnd();
        EndConsoleAndExit(3);
      },
      ::testing::ExitedWithCode(255), "");
  // The break takes effect when the 128th byte forces the held text out; the other 72 bytes of the
  // line never appear.
  EXPECT_EQ(ConsoleText(), std::string(128, 'm') + "^C\r\n");
}

// The message has 24 bytes, too few to force output, so the break waits until the line end has
// sent the line whole. The text written after that is not reached.
TEST_F(ConsoleBreak, PendingInterruptLetsAShortLineShowWholeFirst) {
  EXPECT_EXIT(
      {
        Prepare(ConsoleKind::Plain);
        RaiseBreak();
        WriteText(ShortText("Unable to open log file!"));
        WriteLineEnd();
        WriteText(ShortText("never shown"));
        EndConsoleAndExit(2);
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(ConsoleText(), "Unable to open log file!\r\n^C\r\n");
}

TEST_F(ConsoleBreak, InterruptWithNothingMoreWrittenEndsWith255) {
  EXPECT_EXIT(
      {
        Prepare(ConsoleKind::Terminal);
        SetForeground(kLightGrey);
        SetBackground(kBlack);
        RaiseBreak();
        EndConsoleAndExit(0);
      },
      ::testing::ExitedWithCode(255), "");
  // The pending colours are sent before the ^C, although no text was written in them.
  EXPECT_EQ(ConsoleText(), "\x1b[37;40;25m^C\r\n");
}

TEST_F(ConsoleBreak, NoInterruptKeepsTheCode) {
  EXPECT_EXIT(
      {
        Prepare(ConsoleKind::Plain);
        WriteText(ShortText("held"));
        EndConsoleAndExit(4);
      },
      ::testing::ExitedWithCode(4), "");
  // Ending the console sends what is still held, even with no line end after it.
  EXPECT_EQ(ConsoleText(), "held");
}

}  // namespace

namespace {

TEST(ConsoleKeys, KeyWaitingDoesNotConsumeTheKey) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios modes;
  ASSERT_EQ(tcgetattr(slave, &modes), 0);
  // In the default line mode the terminal would keep back a lone "k" until a line end came, and
  // the poll below would time out.
  cfmakeraw(&modes);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &modes), 0);

  PrepareConsoleOn(slave, ConsoleKind::Terminal, 80);
  EXPECT_FALSE(KeyWaiting());
  ASSERT_EQ(write(master, "k", 1), 1);
  // The key travels through the terminal's line discipline; wait for it.
  pollfd request{slave, POLLIN, 0};
  ASSERT_EQ(poll(&request, 1, 5000), 1);
  EXPECT_TRUE(KeyWaiting());
  // Asked twice on purpose: if the first call had taken the key, this one would find nothing, and
  // the read below would get no "k".
  EXPECT_TRUE(KeyWaiting());
  char key = 0;
  EXPECT_EQ(read(slave, &key, 1), 1);
  EXPECT_EQ(key, 'k');
  EXPECT_FALSE(KeyWaiting());
  close(master);
  close(slave);
}

}  // namespace
