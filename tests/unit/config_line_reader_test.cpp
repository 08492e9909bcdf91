// The configuration file's line format, read from real files.

#include "config/config_line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/text_input.h"
#include "support/phase_test.h"

namespace {

class ConfigLines : public tolva_test::TempDirTest {
 protected:
  std::string Write(const std::string& bytes) const { return WriteFile("tolva.cfg", bytes); }

  // Every line the reader gives, asking for the end after each one.
  static std::vector<std::string> ReadAll(const std::string& path) {
    std::vector<std::string> lines;
    TextInput input;
    EXPECT_TRUE(OpenTextInput(input, path.c_str())) << path;
    // An ASSERT cannot stand in a function that returns a value, so a failed open is reported
    // above and leaves here with no lines. Every expected list holds at least one line, so that
    // result cannot pass.
    if (input.fd < 0) return lines;
    ShortText line;
    // The read comes before the question, so an empty file gives one empty line. A line end that
    // closes the file gives no further line: "\r\n" is one empty line, not two.
    do {
      ReadConfigLine(input, line);
      lines.emplace_back(line.View());
    } while (!ConfigInputEnded(input));
    CloseTextInput(input);
    return lines;
  }
};

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST_F(ConfigLines, LineRules) {
  const std::string long300(300, 'x');
  const std::string first255(255, 'x');
  // Lines of 300 characters over several buffer refills.
  std::string manyLongLines;
  // Each line is 299 letters and CR LF, 301 bytes, so the 40 of them make 12,040 bytes.
  // Neighbouring lines have different letters, which shows up a line that took bytes from the next
  // one.
  for (int i = 0; i < 40; ++i) manyLongLines += std::string(299, static_cast<char>('a' + i % 26)) + "\r\n";
  std::vector<std::string> manyCut;
  for (int i = 0; i < 40; ++i) manyCut.emplace_back(255, static_cast<char>('a' + i % 26));

  // An LF is dropped only directly after the CR that ended a line, so in "A\r\r\nB" the first CR
  // ends "A" and the second ends an empty line and takes the LF with it. The case with a NUL gives
  // its length, 5, since a bare literal would be cut at the NUL.
  const LineCase cases[] = {
      {"cr alone", "LOGFILE A\rOUTPUT B\r", {"LOGFILE A", "OUTPUT B"}},
      {"cr lf", "LOGFILE A\r\nOUTPUT B\r\n", {"LOGFILE A", "OUTPUT B"}},
      {"lf alone is an ordinary character", "LOGFILE A\nOUTPUT B\n", {"LOGFILE A\nOUTPUT B\n"}},
      {"lf before cr stays in the line", "A\n\r\nB", {"A\n", "B"}},
      {"cr cr lf is a line and an empty line", "A\r\r\nB\r\n", {"A", "", "B"}},
      {"tab and other control bytes are characters", "A\tB\x01\x7f\r\n", {"A\tB\x01\x7f"}},
      {"ctrl-z at the start", "\x1aLOGFILE A\r\n", {""}},
      {"ctrl-z in a line", "LOGFILE A\r\nOUT\x1aPUT B\r\nBATCH C\r\n", {"LOGFILE A", "OUT"}},
      {"ctrl-z after a line", "LOGFILE A\r\n\x1aOUTPUT B\r\n", {"LOGFILE A"}},
      {"ctrl-z right after cr", "LOGFILE A\r\x1a\nOUTPUT B", {"LOGFILE A"}},
      {"300 characters then a keyword line", long300 + "\r\nLOGFILE A\r\n", {first255, "LOGFILE A"}},
      {"ctrl-z in the skipped rest of a long line", long300 + "\x1a\r\nLOGFILE A\r\n", {first255}},
      {"exactly 255 characters", first255 + "\r\nB\r\n", {first255, "B"}},
      {"last line without a line end", "LOGFILE A\r\nOUTPUT B", {"LOGFILE A", "OUTPUT B"}},
      {"empty file is one empty line", "", {""}},
      {"only a line end", "\r\n", {""}},
      {"nul is an ordinary character", std::string("A\0B\r\n", 5), {std::string("A\0B", 3)}},
      {"long lines across buffer refills", manyLongLines, manyCut},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(ReadAll(Write(c.bytes)), c.lines) << c.name;
  }
}

TEST_F(ConfigLines, ReadFailureAfterOpenEndsTheInputAsAtItsEnd) {
  // Reading this process's memory at offset 0 fails (nothing is mapped there),
  // although the open succeeds.
  EXPECT_EQ(ReadAll("/proc/self/mem"), std::vector<std::string>{""});
}

// A plain read-only open() of a directory succeeds on Linux and only the reads fail. As a failed
// read counts as the end of the input, a directory let through here would look like an empty
// configuration.
TEST_F(ConfigLines, OpenRefusesADirectoryAndAMissingFile) {
  TextInput input;
  EXPECT_FALSE(OpenTextInput(input, dir_.c_str()));
  EXPECT_FALSE(OpenTextInput(input, Path("nosuch.cfg").c_str()));
}

TEST_F(ConfigLines, NameIsUsedExactlyAsTyped) {
  Write("LOGFILE A\r\n");
  TextInput input;
  EXPECT_FALSE(OpenTextInput(input, Path("TOLVA.CFG").c_str()));
  ASSERT_TRUE(OpenTextInput(input, Path("tolva.cfg").c_str()));
  CloseTextInput(input);
}

}  // namespace
