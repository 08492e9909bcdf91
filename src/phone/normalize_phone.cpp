#include "phone/normalize_phone.h"

void NormalizePhone(ShortText& text, const ShortText& areaCode) {
  ShortText digits;
  for (int i = 1; i <= text.Length(); ++i) {
    if (text.At(i) >= '0' && text.At(i) <= '9') digits.Append(text.At(i));
  }
  // areaCode is read only once the digits are taken, so this also holds when
  // text is areaCode itself.
  if (digits.Length() > areaCode.Length() && Copy(digits, 1, areaCode.Length()) == areaCode) {
    digits.Delete(1, areaCode.Length());
  }
  text = digits;
}
