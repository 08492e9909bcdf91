#include "phone/normalize_phone.h"

#include "program/context.h"

void NormalizePhone(ShortText& text) {
  ShortText digits;
  for (int i = 1; i <= text.Length(); ++i) {
    if (text.At(i) >= '0' && text.At(i) <= '9') digits.Append(text.At(i));
  }
  // The digits are taken before AreaCode is looked at, so this also holds when
  // text is AreaCode itself.
  const ShortText& areaCode = program.settings.AreaCode;
  if (digits.Length() > areaCode.Length() && Copy(digits, 1, areaCode.Length()) == areaCode) {
    digits.Delete(1, areaCode.Length());
  }
  text = digits;
}
