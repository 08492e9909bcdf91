// Fixtures for the auto-login unit tests: a fresh temporary directory, the
// console pointed at a file in it, the program-wide state reset, and 240-byte
// user records built from their fields.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "files/record_input.h"
#include "run/context.h"

namespace autologin_test {

// Raw bytes of the five fields; each is padded with NUL bytes to its length
// and cut to it. The bytes the lookup does not read are filled with 0xEE.
struct UserFields {
  std::string name, location, alias, phone, password;
};

inline std::string UserRecord(const UserFields& fields) {
  std::string record(240, '\xEE');
  const auto place = [&record](std::size_t offset, std::size_t length, const std::string& bytes) {
    std::string field = bytes.substr(0, length);
    field.resize(length, '\0');
    record.replace(offset, length, field);
  };
  place(0, 31, fields.name);
  place(36, 25, fields.location);
  place(72, 21, fields.alias);
  place(93, 15, fields.phone);
  place(112, 16, fields.password);
  return record;
}

inline std::string UserFile(const std::vector<UserFields>& users) {
  std::string bytes;
  for (const UserFields& user : users) bytes += UserRecord(user);
  return bytes;
}

class AutologinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tolva-autologin-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    consoleFd_ = open(Path("console.out").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND, 0600);
    ASSERT_GE(consoleFd_, 0);
    PrepareConsoleOn(consoleFd_, ConsoleKind::Plain, 80);
    program = ProgramContext{};
    FailRecordReadsAtForTest(-1);
  }
  void TearDown() override {
    FailRecordReadsAtForTest(-1);
    close(consoleFd_);
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Starts the console's file afresh (it is opened for appending).
  void EmptyConsole() const { ASSERT_EQ(ftruncate(consoleFd_, 0), 0); }
  // Everything the console wrote, also what a death test's child wrote.
  std::string ConsoleText() const { return ReadFile(Path("console.out")); }

  std::string dir_;
  int consoleFd_ = -1;
};

}  // namespace autologin_test
