#include "process/run_as_user.h"

#include <grp.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool Failed(const char* call, const char*& failedCall) {
  failedCall = call;
  return false;
}

}  // namespace

bool BecomeUser(const char* name, uid_t uid, gid_t gid, const char*& failedCall) {
  if (name != nullptr ? initgroups(name, gid) != 0 : setgroups(1, &gid) != 0) {
    return Failed(name != nullptr ? "initgroups" : "setgroups", failedCall);
  }
  if (setgid(gid) != 0) return Failed("setgid", failedCall);
  if (setuid(uid) != 0) return Failed("setuid", failedCall);
  uid_t realUid, effectiveUid, savedUid;
  gid_t realGid, effectiveGid, savedGid;
  if (getresuid(&realUid, &effectiveUid, &savedUid) != 0 || getresgid(&realGid, &effectiveGid, &savedGid) != 0 ||
      realUid != uid || effectiveUid != uid || savedUid != uid || realGid != gid || effectiveGid != gid ||
      savedGid != gid) {
    errno = EPERM;
    return Failed("setuid", failedCall);
  }
  return true;
}
