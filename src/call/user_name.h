#pragma once
#include <sys/types.h>

#include <string>

// The login name of a user, or "uid N" when the user database has none.
std::string UserName(uid_t user);
