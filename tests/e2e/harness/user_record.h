// A record of the BBS user file for the end-to-end tests' fixtures.
#pragma once

#include <string>

#include "files/user_record_layout.h"

namespace e2e {

// A 240-byte user record: the name, a location, an alias, the phone and the
// password in their fields, each padded with NUL bytes.
inline std::string UserRecord(const std::string& name, const std::string& phone, const std::string& password) {
  std::string record(kUserRecordBytes, '\0');
  const auto place = [&record](const UserRecordField& at, const std::string& bytes) {
    record.replace(static_cast<std::size_t>(at.offset), bytes.size(), bytes);
  };
  place(kUserName, name);
  place(kUserLocation, "Burnaby,");
  place(kUserAlias, "Sammy");
  place(kUserPhone, phone);
  place(kUserPassword, password);
  return record;
}

}  // namespace e2e
