/*
 * Cuts the number out of a stored line, then punctuates it by length; trailing spaces count, so
 * "5551234 " has 8 characters and stays as it is.
 */
#include "callerid/caller_number.h"

#include "program/context.h"

ShortText CallerNumberFromLine(const ShortText& line, int matchPosition, int markerLength) {
  ShortText number = line;
  // The sum can reach 510; Delete takes it as it is and empties the text.
  number.Delete(1, matchPosition + markerLength);
  while (!number.Empty() && number.At(1) == ' ') number.Delete(1, 1);
  return FormatCallerNumber(number);
}

ShortText FormatCallerNumber(const ShortText& number) {
  switch (number.Length()) {
    case 0:
    case 1:
    case 2:
      return kCallerNumberUnavailable;
    case 7: {
      ShortText formatted = number;
      formatted.Insert("-", 4);
      return formatted;
    }
    case 10:
      return ShortText("(") + Copy(number, 1, 3) + ")" + Copy(number, 4, 3) + "-" + Copy(number, 7, 4);
    default:
      return number;
  }
}
