// Fixtures for the auto-login unit tests: 240-byte user records built from
// their fields, over the shared phase fixture.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/user_record_layout.h"
#include "support/phase_test.h"

namespace autologin_test {

// Raw bytes of the five fields; each is padded with NUL bytes to its length
// and cut to it. The bytes the lookup does not read are filled with 0xEE.
struct UserFields {
  std::string name, location, alias, phone, password;
};

inline std::string UserRecord(const UserFields& fields) {
  std::string record(kUserRecordBytes, '\xEE');
  const auto place = [&record](const UserRecordField& at, const std::string& bytes) {
    const auto length = static_cast<std::size_t>(at.length);
    std::string field = bytes.substr(0, length);
    field.resize(length, '\0');
    record.replace(static_cast<std::size_t>(at.offset), length, field);
  };
  place(kUserName, fields.name);
  place(kUserLocation, fields.location);
  place(kUserAlias, fields.alias);
  place(kUserPhone, fields.phone);
  place(kUserPassword, fields.password);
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
