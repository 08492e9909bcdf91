#include "autologin/find_caller.h"

void FindCaller() {}
