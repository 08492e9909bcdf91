// A record of the BBS user file for the end-to-end tests' fixtures.
#pragma once

#include <string>

namespace e2e {

// A 240-byte user record: the name, a location, an alias, the phone and the
// password in their fields, each padded with NUL bytes.
inline std::string UserRecord(const std::string& name, const std::string& phone, const std::string& password) {
  std::string record(240, '\0');
  record.replace(0, name.size(), name);
  record.replace(36, 8, "Burnaby,");
  record.replace(72, 5, "Sammy");
  record.replace(93, phone.size(), phone);
  record.replace(112, password.size(), password);
  return record;
}

}  // namespace e2e
