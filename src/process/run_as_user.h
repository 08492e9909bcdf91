#pragma once
// Giving up root's rights for good, in a process about to do another user's
// work.

#include <sys/types.h>

// Takes the user's supplementary groups (initgroups, from the group database,
// when name is not null; only gid otherwise), then the group gid, then the
// user uid, for real, effective and saved ids alike. Each step is checked:
// false, with errno set and failedCall naming the call that failed, when one
// fails or the ids are not all the new ones afterwards; the process must then
// not go on with the work.
bool BecomeUser(const char* name, uid_t uid, gid_t gid, const char*& failedCall);

// For a while, in a process that runs as root: the user's groups (as
// BecomeUser takes them) and ids as the effective ones, root staying the real
// and saved user, so that files are made and judged with that user's rights
// alone and ActAsRootAgain can return. Checked as BecomeUser is.
bool ActAsUser(const char* name, uid_t uid, gid_t gid, const char*& failedCall);
// Root's effective ids and groups, as they were before ActAsUser.
bool ActAsRootAgain(const char*& failedCall);
