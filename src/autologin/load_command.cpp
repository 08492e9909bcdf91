/*
 * Finds the login parameter's place with one text search.
 */
#include "autologin/load_command.h"

// Places count from 1, so "bbs -n" gives 5.
int LoginParameterPlace(const ShortText& loadCommand) { return Position("-", loadCommand); }
