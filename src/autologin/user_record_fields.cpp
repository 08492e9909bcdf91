#include "autologin/user_record_fields.h"

#include <cstring>

#include "files/user_record_layout.h"
#include "text/characters.h"

namespace {

int LengthBeforeNul(const unsigned char* bytes, int count) {
  const void* nul = std::memchr(bytes, 0, static_cast<std::size_t>(count));
  return nul == nullptr ? count : static_cast<int>(static_cast<const unsigned char*>(nul) - bytes);
}

// Only the space counts; a TAB or a NUL stays.
int LengthWithoutTrailingSpaces(const unsigned char* bytes, int count) {
  while (count > 0 && bytes[count - 1] == ' ') --count;
  return count;
}

ShortText Field(const unsigned char* bytes, int length) {
  return ShortText(bytes, static_cast<std::size_t>(length));
}

}  // namespace

MatchedUser TakeUserFields(const unsigned char* record) {
  MatchedUser fields;
  // Name: the spaces go from the end of all 31 bytes first, so spaces in front
  // of its NUL stay.
  const unsigned char* name = record + kUserName.offset;
  fields.Name = Field(name, LengthBeforeNul(name, LengthWithoutTrailingSpaces(name, kUserName.length)));
  fields.Location = Field(record + kUserLocation.offset, kUserLocation.length);
  fields.Alias = Field(record + kUserAlias.offset, LengthBeforeNul(record + kUserAlias.offset, kUserAlias.length));
  fields.Phone = Field(record + kUserPhone.offset, LengthBeforeNul(record + kUserPhone.offset, kUserPhone.length));
  // Password: the cut comes first, so spaces in front of its NUL go.
  const unsigned char* password = record + kUserPassword.offset;
  fields.Password =
      Field(password, LengthWithoutTrailingSpaces(password, LengthBeforeNul(password, kUserPassword.length)));
  return fields;
}

bool PhoneMayMatch(const unsigned char* record, const ShortText& number) {
  const unsigned char* phone = record + kUserPhone.offset;
  int at = 0;  // a plain loop: cheaper than memchr on so few bytes
  while (at < kUserPhone.length && phone[at] != 0) ++at;
  // Compare the digits from the end backwards, skipping everything else.
  for (int wanted = number.Length(); wanted > 0; --wanted) {
    do {
      if (at == 0) return false;
      --at;
    } while (!IsDigit(phone[at]));
    if (phone[at] != number.At(wanted)) return false;
  }
  return true;
}
