/*
 * Both checks run AllSafe over the text, which stops at the first refused byte; a text with
 * nothing to check passes.
 */
#include "autologin/safe_login_text.h"

#include "text/characters.h"

namespace {

bool IsSafeByte(unsigned char byte) {
  if (byte >= 128) return true;
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || IsDigit(byte)) return true;
  return byte == '.' || byte == ',' || byte == '-' || byte == '_' || byte == '\'';
}

bool AllSafe(const ShortText& text, int from, bool spaceAllowed) {
  for (int i = from; i <= text.Length(); ++i) {
    const unsigned char byte = text.At(i);
    if (!(IsSafeByte(byte) || (spaceAllowed && byte == ' '))) return false;
  }
  return true;
}

}  // namespace

bool IsSafeLoginName(const ShortText& name) { return AllSafe(name, 1, true); }

// Starting at 2 skips the "!", which IsSafeByte would refuse; "!" alone passes, "!a b" fails at
// its space.
bool IsSafeLoginPassword(const ShortText& password) { return AllSafe(password, 2, false); }
