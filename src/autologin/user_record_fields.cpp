#include "autologin/user_record_fields.h"

#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

ShortText Field(const unsigned char* bytes, int length) { return ShortText(bytes, static_cast<std::size_t>(length)); }

// The length of the Phone field's text, up to its first NUL. The search asks
// this of every record, so where SSE2 is there (every x86-64) the field is
// looked at in one 16-byte load, which takes the record's next byte along;
// that byte's mark is dropped.
int PhoneTextLength(const unsigned char* phone) {
  static_assert(kUserPhone.length < 16 && kUserPhone.offset + 16 <= kUserRecordBytes);
#ifdef __SSE2__
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(phone));
  const unsigned nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
  return std::countr_zero(nuls | (1u << kUserPhone.length));
#else
  int length = 0;
  while (length < kUserPhone.length && phone[length] != 0) ++length;
  return length;
#endif
}

// False when the Phone field cannot normalise to the count digits: compares
// the field's digits from the end backwards, skipping everything else.
inline bool MayMatch(const unsigned char* phone, const unsigned char* digits, int count) {
  int at = PhoneTextLength(phone);
  while (count > 0) {
    do {
      if (at == 0) return false;
      --at;
    } while (!IsDigit(phone[at]));
    if (phone[at] != digits[--count]) return false;
  }
  return true;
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
  return MayMatch(record + kUserPhone.offset, reinterpret_cast<const unsigned char*>(number.Data()), number.Length());
}

const unsigned char* FirstPossibleMatch(const unsigned char* record, const unsigned char* end,
                                        const ShortText& number) {
  const unsigned char* digits = reinterpret_cast<const unsigned char*>(number.Data());
  const int count = number.Length();
  for (; record != end; record += kUserRecordBytes) {
    if (MayMatch(record + kUserPhone.offset, digits, count)) return record;
  }
  return nullptr;
}
