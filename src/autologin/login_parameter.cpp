/*
 * Builds the -j parameter from a matched user's name and, when asked for, password; an unsafe name
 * leaves out both, giving "-j ".
 */
#include "autologin/login_parameter.h"

#include "autologin/safe_login_text.h"

ShortText LoginParameter(const MatchedUser& user, bool allowPassword) {
  ShortText parameter = "-j";
  if (user.NameIsSafe) {
    parameter = parameter + user.Name;
    const bool passwordAsked = allowPassword && !user.Password.Empty() && user.Password.At(1) == '!';
    if (passwordAsked && IsSafeLoginPassword(user.Password)) parameter = parameter + ";y;" + user.Password;
  }
  return parameter + " ";
}
