#pragma once
// The record of the BBS user file: 240 bytes, five fields of which the lookup
// reads, each at a fixed place. The program, the user file maker, the tests
// and the fuzz targets all take the layout from here; one unit test holds it
// against the literal offsets.

constexpr long kUserRecordBytes = 240;

struct UserRecordField {
  const char* name;
  int offset;
  int length;
};

constexpr UserRecordField kUserName{"Name", 0, 31};
constexpr UserRecordField kUserLocation{"Location", 36, 25};
constexpr UserRecordField kUserAlias{"Alias", 72, 21};
constexpr UserRecordField kUserPhone{"Phone", 93, 15};
constexpr UserRecordField kUserPassword{"Password", 112, 16};

// The five in the order of the record.
constexpr UserRecordField kUserFields[] = {kUserName, kUserLocation, kUserAlias, kUserPhone, kUserPassword};
