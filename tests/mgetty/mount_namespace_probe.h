// Whether root can make a private mount namespace here the way each call
// makes one, before any call is placed. Where it cannot (a chroot whose root
// is no mount point, a container without CAP_SYS_ADMIN), the calls are
// skipped, with unshare's own words as the reason.
#pragma once

#include <string>

namespace mgetty_test {

struct NamespaceProbe {
  enum class Outcome {
    Usable,   // the namespace was made and a tmpfs mounted in it
    Refused,  // unshare, or the mount in its namespace, said no
    NotRun,   // unshare could not be started, or did not exit
  };
  Outcome outcome = Outcome::NotRun;
  std::string words;  // Refused: what they wrote on standard error; NotRun: why
};

// Runs `unshare --mount --propagation private`, as each call does, and in its
// namespace mounts a tmpfs on an empty directory made in `scratchDir`, as
// mgetty-in-namespace.sh does first. The namespace and its mount end with it.
NamespaceProbe ProbeMountNamespace(const std::string& scratchDir);

}  // namespace mgetty_test
