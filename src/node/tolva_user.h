#pragma once
// The user Tolva's run has. A node run as root gives the run no more rights
// than the BBS's user, the owner of the node's directory (NodeDirectory):
// the run takes that user's ids and groups before it opens anything. When
// that owner is root, the run keeps root's rights, and then only where no
// other user may change what it writes: OUTPUT and BATCH must lie in
// directories only root may write. A node run as any other user runs Tolva
// as itself.

#include <sys/types.h>

#include <string>

struct TolvaUser {
  bool change = false;  // the run takes uid, gid and the groups below
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;  // the user's name in the password database; empty for none
};

// Decides; false, with the messages that say why, when Tolva may not run.
bool ChooseTolvaUser(TolvaUser& user);

// In the child, before anything is opened: takes the user. False, with a
// message, when a step fails; the run must not go on.
bool TakeTolvaUser(const TolvaUser& user);
