// Shared fixtures for the unit tests: a fresh temporary directory removed after
// each test, no record read made to fail around each test, and for the
// phases of the run the console pointed at a file in that directory with the
// program-wide state reset.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../support/unreadable_bytes.h"
#include "console/console.h"
#include "program/context.h"

namespace tolva_test {

// The whole content of a file, byte for byte; "" when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file's content with the bytes, creating the file.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh directory for each test, removed with everything in it afterwards.
// No record read is made to fail, before or after the test.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FailRecordReadsForTest(-1, -1);
    // Under TMPDIR when it is set, as other tools do.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
    pattern += "/tolva-unit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
    dir_ = pattern;
  }
  void TearDown() override {
    FailRecordReadsForTest(-1, -1);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // The path of name inside the directory.
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Replaces the file name in the directory with the bytes; returns its path.
  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    WriteBytes(path, bytes);
    return path;
  }

  std::string dir_;
};

// A phase of the run under test: on top of the directory, the console writes
// plain text, 80 columns wide, into the file console.out in it, and the
// program-wide state starts (and is left) as at the start of a run.
class PhaseTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (HasFatalFailure()) return;
    consoleFd_ = open(ConsolePath().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(consoleFd_, 0);
    PrepareConsoleOn(consoleFd_, ConsoleKind::Plain, 80);
    program = ProgramContext{};
  }
  void TearDown() override {
    program = ProgramContext{};
    if (consoleFd_ >= 0) close(consoleFd_);
    TempDirTest::TearDown();
  }

  std::string ConsolePath() const { return Path("console.out"); }
  // Starts the console's file afresh (it is opened for appending).
  void EmptyConsole() const {
    ASSERT_EQ(ftruncate(consoleFd_, 0), 0);
    ASSERT_EQ(lseek(consoleFd_, 0, SEEK_SET), 0);
  }
  // Everything the console wrote, also what a death test's child wrote.
  std::string ConsoleText() const { return ReadBytes(ConsolePath()); }

  int consoleFd_ = -1;
};

}  // namespace tolva_test
