#include "autologin/user_record_fields.h"

#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "files/user_records.h"

namespace {

// Offsets and lengths within the record.
constexpr int kNameOffset = 0, kNameLength = 31;
constexpr int kLocationOffset = 36, kLocationLength = 25;
constexpr int kAliasOffset = 72, kAliasLength = 21;
constexpr int kPhoneOffset = 93, kPhoneLength = 15;
constexpr int kPasswordOffset = 112, kPasswordLength = 16;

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

bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// The length of the Phone field's text, up to its first NUL. The search asks
// this of every record, so where SSE2 is there (every x86-64) the field is
// looked at in one 16-byte load, which takes the record's next byte along;
// that byte's mark is dropped.
int PhoneTextLength(const unsigned char* phone) {
  static_assert(kPhoneLength < 16 && kPhoneOffset + 16 <= kUserRecordBytes);
#ifdef __SSE2__
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(phone));
  const unsigned nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
  return std::countr_zero(nuls | (1u << kPhoneLength));
#else
  int length = 0;
  while (length < kPhoneLength && phone[length] != 0) ++length;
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
  const unsigned char* name = record + kNameOffset;
  fields.Name = Field(name, LengthBeforeNul(name, LengthWithoutTrailingSpaces(name, kNameLength)));
  fields.Location = Field(record + kLocationOffset, kLocationLength);
  fields.Alias = Field(record + kAliasOffset, LengthBeforeNul(record + kAliasOffset, kAliasLength));
  fields.Phone = Field(record + kPhoneOffset, LengthBeforeNul(record + kPhoneOffset, kPhoneLength));
  // Password: the cut comes first, so spaces in front of its NUL go.
  const unsigned char* password = record + kPasswordOffset;
  fields.Password = Field(password, LengthWithoutTrailingSpaces(password, LengthBeforeNul(password, kPasswordLength)));
  return fields;
}

bool PhoneMayMatch(const unsigned char* record, const ShortText& number) {
  return MayMatch(record + kPhoneOffset, reinterpret_cast<const unsigned char*>(number.Data()), number.Length());
}

const unsigned char* FirstPossibleMatch(const unsigned char* record, const unsigned char* end,
                                        const ShortText& number) {
  const unsigned char* digits = reinterpret_cast<const unsigned char*>(number.Data());
  const int count = number.Length();
  for (; record != end; record += kUserRecordBytes) {
    if (MayMatch(record + kPhoneOffset, digits, count)) return record;
  }
  return nullptr;
}
