// The start-up banner and the run's handling of the terminal, seen on a
// pseudo-terminal as a user's screen would show them.

#include <gtest/gtest.h>

#include <string>

#include "harness/pty_run.h"
#include "support/tolva_run.h"

namespace {

const std::string kTopBorder = "┌" + [] {
  std::string line;
  for (int i = 0; i < 71; ++i) line += "─";
  return line;
}() + "┐";
const std::string kBottomBorder = "└" + kTopBorder.substr(3, 71 * 3) + "┘";

e2e::RunResult RunWithoutArgument(int columns) {
  e2e::RunOptions options;
  options.argv = {TOLVA_BINARY};
  options.columns = columns;
  return e2e::RunInPty(options);
}

struct Span {
  int row, first, last;  // columns, inclusive
  int fg, bg;
};

TEST(Banner, DrawsTheBoxInItsColoursThenFailsBelowIt) {
  const e2e::RunResult result = RunWithoutArgument(80);
  ASSERT_EQ(result.exitCode, 1) << result.Dump();

  const std::string expectedRows[] = {
      kTopBorder,
      "│ Tolva - Searches the Mailer Logfile and extracts the telephone number │",
      "│ if you modem and phone company support this feature. It then searches │",
      "│ the Maximus user.bbs file to find the name of the caller and presents │",
      "│ it to the caller on login.                                            │",
      kBottomBorder,
  };
  for (int row = 0; row < 6; ++row) EXPECT_EQ(result.RowText(row), expectedRows[row]) << "row " << row;
  EXPECT_EQ(result.RowText(6).substr(0, 17), std::string(17, ' '));
  EXPECT_GT(result.RowText(6).size(), 17u);  // the credit text
  EXPECT_EQ(result.RowText(7), "                 Version: 1.03");
  EXPECT_EQ(result.RowText(8), "");
  EXPECT_EQ(result.RowText(9), "No config file path/name entered on command line!");
  EXPECT_EQ(result.cursorRow, 10);
  EXPECT_EQ(result.cursorCol, 0);

  const Span spans[] = {
      {0, 0, 72, 7, 1},   // top border, light grey on blue
      {1, 0, 1, 7, 1},    // bar and space before the name
      {1, 2, 6, 11, 1},   // only the five letters are light cyan
      {1, 7, 72, 7, 1},   // the rest of the line
      {4, 0, 72, 7, 1},   // a line padded with spaces
      {5, 0, 72, 7, 1},   // bottom border
      {7, 0, 29, 15, 0},  // the version line, white on black
      {9, 0, 48, 7, 0},   // the failure message, light grey on black
  };
  for (const Span& span : spans) {
    for (int column = span.first; column <= span.last; ++column) {
      const e2e::Cell& cell = result.At(span.row, column);
      EXPECT_EQ(cell.fg, span.fg) << "row " << span.row << " column " << column;
      EXPECT_EQ(cell.bg, span.bg) << "row " << span.row << " column " << column;
      EXPECT_FALSE(cell.blink);
    }
  }
  // The box colours only its own cells; the rest of its rows keeps the colours
  // the screen was cleared in.
  EXPECT_EQ(result.At(0, 73).bg, -1);
  EXPECT_EQ(result.At(9, 60).bg, -1);

  // The bell sounds once, after the whole banner.
  EXPECT_EQ(result.bells, 1);
  const std::size_t bell = result.raw.find('\a');
  ASSERT_NE(bell, std::string::npos);
  EXPECT_GT(bell, result.raw.find("1.03"));
}

TEST(Banner, WrapsOnANarrowTerminalAndCutsNothing) {
  const e2e::RunResult result = RunWithoutArgument(60);
  ASSERT_EQ(result.exitCode, 1) << result.Dump();
  // Each 73-column box line takes a full row and 13 columns of the next.
  const std::string nameLine = "│ Tolva - Searches the Mailer Logfile and extracts the telephone number │";
  EXPECT_EQ(result.RowText(0) + result.RowText(1), kTopBorder);
  EXPECT_EQ(result.RowText(2) + result.RowText(3), nameLine);
  EXPECT_EQ(result.RowText(10) + result.RowText(11), kBottomBorder);
  EXPECT_EQ(result.RowText(1).size(), 13u * 3);  // 13 box glyphs of 3 UTF-8 bytes
  EXPECT_EQ(result.At(3, 12).bg, 1);
  EXPECT_EQ(result.At(3, 13).bg, -1);
  // The credit line is longer than 60 columns too.
  EXPECT_EQ(result.RowText(12).size(), 60u);
  EXPECT_EQ(result.RowText(14), "                 Version: 1.03");
  EXPECT_EQ(result.RowText(16), "No config file path/name entered on command line!");
}

TEST(Terminal, ModesAreWhatTheyWereAfterTheRun) {
  const e2e::RunResult result = RunWithoutArgument(80);
  ASSERT_EQ(result.exitCode, 1) << result.Dump();
  EXPECT_EQ(result.termiosAfter.c_lflag, result.termiosBefore.c_lflag);
  EXPECT_EQ(result.termiosAfter.c_oflag, result.termiosBefore.c_oflag);
  EXPECT_EQ(result.termiosAfter.c_iflag, result.termiosBefore.c_iflag);
  EXPECT_EQ(result.termiosAfter.c_cc[VMIN], result.termiosBefore.c_cc[VMIN]);
}

TEST(Terminal, AnEscapeFromDataIsShownAsAGlyphNeverObeyed) {
  e2e::TempDir dir;
  const e2e::RunResult result = e2e::RunTolva(dir, "\x1b[2J\x1b[31mnosuch.cfg");
  ASSERT_EQ(result.exitCode, 2) << result.Dump();
  EXPECT_EQ(result.RowText(9), "Cannot open ←[2J←[31mnosuch.cfg from command line!");
  EXPECT_EQ(result.RowText(0), kTopBorder);  // the screen was not cleared again
  EXPECT_EQ(result.At(9, 20).fg, 7);
}

TEST(Terminal, WithoutATerminalTheTextGoesToStandardOutputPlain) {
  e2e::RunOptions options;
  options.argv = {"/usr/bin/setsid", "-w", TOLVA_BINARY};
  options.stdoutToFile = true;
  const e2e::RunResult result = e2e::RunInPty(options);
  ASSERT_EQ(result.exitCode, 1) << result.Dump();
  EXPECT_EQ(result.raw, "");
  const std::string& text = result.stdoutText;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_TRUE(text.ends_with("Version: 1.03\r\n\r\n\aNo config file path/name entered on command line!\r\n")) << text;
  EXPECT_EQ(text.substr(0, kTopBorder.size()), kTopBorder);
}

}  // namespace
