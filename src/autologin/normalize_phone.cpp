/*
 * NormalizePhone has an empty body, so its argument comes back unchanged.
 */
#include "autologin/normalize_phone.h"

void NormalizePhone(ShortText&) {}
