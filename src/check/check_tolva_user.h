#pragma once
// tolva-node --check, run as root: the user whose rights the node makes its
// own files with and Tolva's run takes, as a call finds it.

#include "call/tolva_user.h"

// Finds the user and, as a call does, acts as that user for what --check
// judges next (the node's files, the terminal, TOLVA); says which user, or
// why a call would not run Tolva. Nothing for a node not run as root.
void CheckTolvaUser(TolvaUser& user);
