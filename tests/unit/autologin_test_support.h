// Fixtures for the auto-login unit tests: 240-byte user records built from
// their fields, over the shared phase fixture.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/phase_test.h"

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

using tolva_test::PhaseTest;
using tolva_test::ReadBytes;

}  // namespace autologin_test
