#pragma once
// The one walk from a path to the directory that holds its file, for every
// file that others must not be able to redirect: the node's own files, the
// removal of an old batch file, the password batch file. The path is walked
// one name at a time through descriptors, so each directory judged is the one
// then passed or written in, and a name swapped on the way cannot lead
// elsewhere.
//
// Every directory a name is looked up in, from the root down, must be owned by
// root or by the running user (effective uid) and not be writable by others
// unless it has the sticky bit (as /tmp), where no one may rename or remove
// another's entry. A relative path is judged as its absolute spelling is: the
// directories above the working directory, reached by "..", are on its way
// too. A group-writable directory is the owner's own trust in that group and
// is accepted. What a policy adds is below.
//
// A refusal sets errno:
//   ELOOP   a symbolic link is on the way (links refused), or more links were
//           met than the system's own lookup follows;
//   EPERM   a directory on the way is another user's, or may be written by
//           others as the policy does not allow;
//   EISDIR  the path names a directory (it ends in "/", ".", "..");
//   ENOTDIR a name on the way is no directory;
//   ENOENT  the path is empty or holds a NUL byte, or a directory on the way
//           is missing;
// or the system's own errno.

#include <sys/stat.h>

#include <string>

#include "files/descriptor.h"

// The directory that holds a path's last name, judged, and that name.
struct OwnPlace {
  Descriptor directory;
  std::string name;
};

struct WalkPolicy {
  // Symbolic links are followed here, as the system would follow them, the
  // last name's included, so the place is the final file's; else a link on
  // the way is refused and the last name is left as it is, for the caller to
  // open without following one.
  bool followsLinks;
  // The directory that holds the last name (and, links followed, the
  // directory of each link) may be writable by others under the sticky bit;
  // else it must not be writable by others at all.
  bool holdsInStickyShared;
};

// The node's own files (LOGFILE, its position record, its console log): never
// through a link; the caller then opens only a regular file of the running
// user's (a log may be /dev/null or the named terminal), never a FIFO.
inline constexpr WalkPolicy kOwnFileWalk{.followsLinks = false, .holdsInStickyShared = true};
// A place no other user may change: never through a link, never in a
// directory that another user owns or may write (an old batch file's
// removal; the files a run with root's rights writes).
inline constexpr WalkPolicy kClosedPlaceWalk{.followsLinks = false, .holdsInStickyShared = false};
// The password batch file: links followed, the directory of each and the
// final file's not writable by others, sticky or not.
inline constexpr WalkPolicy kPasswordFileWalk{.followsLinks = true, .holdsInStickyShared = false};

bool FindPlace(const std::string& path, const WalkPolicy& policy, OwnPlace& place);

// For a short run: once a walk of a relative path has passed the directories
// above the working directory, later walks from that same directory (by its
// device and inode) do not judge that way again; each still judges the
// directories from there down. Only the user or root could change a
// directory so passed, or move the working directory below another.
void JudgeWorkingDirectoryOnce();

// True when a directory with this status may be on the way to the running
// user's own files: owned by that user or by root, and not writable by others
// unless sticky.
bool IsOwnDirectory(const struct stat& status);
