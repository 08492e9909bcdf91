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

#include "text/short_text.h"

struct TolvaUser {
  bool change = false;  // the run takes uid, gid and the groups below
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;     // the user's name in the password database; empty for none
  std::string problem;  // why Tolva may not run, when the user cannot be known
};

// Finds the user, without a word: for a node run as root, the owner of the
// node's directory (the configuration read). user.problem says why it
// cannot be known.
void FindTolvaUser(TolvaUser& user);

// A node run as root makes and judges its own files (the console log,
// LOGFILE, its record, the old batch file) with the rights of the user
// Tolva's run takes, so that root's rights are never used on that user's
// files: ActAsTolvaUser takes them for a while, for a user to change to (else
// it does nothing), and StopActingAsTolvaUser gives root's back before
// Tolva's child and the BBS. False when a step fails: ActAsTolvaUser then
// puts why in user.problem (and has changed nothing), StopActingAsTolvaUser
// says it.
bool ActAsTolvaUser(TolvaUser& user);
bool StopActingAsTolvaUser(const TolvaUser& user);

// The user as a message names it: "NAME (uid U), group G", or "uid U, group G".
std::string Who(const TolvaUser& user);

// Where Tolva's run keeps root's rights, a file it writes (OUTPUT, BATCH)
// must lie where only root may change it: its directory and every one on the
// way root's, none writable by others. False, with errno, when not; path is
// the file as found.
bool OnlyRootMayChange(const ShortText& value, std::string& path);
// Why keyword's file (at shownPath) may not be written with root's rights,
// errno failure having come from OnlyRootMayChange.
std::string RootRightsRefusal(const char* keyword, const std::string& shownPath, int failure);

// Decides; false, with the messages that say why, when Tolva may not run.
bool ChooseTolvaUser(const TolvaUser& user);

// In the child, before anything is opened: takes the user. False, with a
// message, when a step fails; the run must not go on.
bool TakeTolvaUser(const TolvaUser& user);
