#include "phone/normalize_phone.h"

#include "text/characters.h"

void NormalizePhone(ShortText& text, const ShortText& areaCode) {
  ShortText digits;
  for (int i = 1; i <= text.Length(); ++i) {
    if (IsDigit(text.At(i))) digits.Append(text.At(i));
  }
  // areaCode is read only once the digits are taken, so this also holds when
  // text is areaCode itself.
  if (digits.Length() > areaCode.Length() && Copy(digits, 1, areaCode.Length()) == areaCode) {
    digits.Delete(1, areaCode.Length());
  }
  text = digits;
}
