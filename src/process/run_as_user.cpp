/*
 * Changes the process to another user, either for good or only in the effective ids. Both ways go
 * groups, group, user, because setting the groups or taking an arbitrary gid needs the root rights
 * that the user step gives up. The temporary change first saves the groups and effective group in
 * two globals, and the return restores them in the opposite order, user first.
 */
#include "process/run_as_user.h"

#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

bool Failed(const char* call, const char*& failedCall) {
  failedCall = call;
  return false;
}

bool TakeGroups(const char* name, gid_t gid, const char*& failedCall) {
  if (name != nullptr ? initgroups(name, gid) == 0 : setgroups(1, &gid) == 0) return true;
  return Failed(name != nullptr ? "initgroups" : "setgroups", failedCall);
}

// Root's groups and effective group while ActAsUser holds.
std::vector<gid_t> givenGroups;
gid_t givenGroup = 0;

}  // namespace

bool BecomeUser(const char* name, uid_t uid, gid_t gid, const char*& failedCall) {
  if (!TakeGroups(name, gid, failedCall)) return false;
  if (setgid(gid) != 0) return Failed("setgid", failedCall);
  if (setuid(uid) != 0) return Failed("setuid", failedCall);
  uid_t realUid, effectiveUid, savedUid;
  gid_t realGid, effectiveGid, savedGid;
  // Without the privilege, setuid and setgid change the effective id alone, so their success does
  // not prove that all three ids are the new ones.
  if (getresuid(&realUid, &effectiveUid, &savedUid) != 0 || getresgid(&realGid, &effectiveGid, &savedGid) != 0 ||
      realUid != uid || effectiveUid != uid || savedUid != uid || realGid != gid || effectiveGid != gid ||
      savedGid != gid) {
    errno = EPERM;
    return Failed("setuid", failedCall);
  }
  return true;
}

bool ActAsUser(const char* name, uid_t uid, gid_t gid, const char*& failedCall) {
  const int count = getgroups(0, nullptr);
  if (count < 0) return Failed("getgroups", failedCall);
  givenGroups.resize(static_cast<std::size_t>(count));
  if (getgroups(count, givenGroups.data()) != count) return Failed("getgroups", failedCall);
  givenGroup = getegid();
  const char* step = "";
  // Failed returns false, so the chain stops at the first failing call with its name in step.
  if (TakeGroups(name, gid, step) && (setegid(gid) == 0 || Failed("setegid", step)) &&
      (seteuid(uid) == 0 || Failed("seteuid", step))) {
    if (geteuid() == uid && getegid() == gid) return true;
    errno = EPERM;
    step = "seteuid";
  }
  // Whatever the steps changed is put back.
  const int failure = errno;
  const char* ignored = "";
  ActAsRootAgain(ignored);
  errno = failure;
  return Failed(step, failedCall);
}

bool ActAsRootAgain(const char*& failedCall) {
  // Effective root comes first, since setgroups below needs the privilege it brings back.
  if (seteuid(0) != 0) return Failed("seteuid", failedCall);
  if (setegid(givenGroup) != 0) return Failed("setegid", failedCall);
  if (setgroups(givenGroups.size(), givenGroups.data()) != 0) return Failed("setgroups", failedCall);
  return true;
}
