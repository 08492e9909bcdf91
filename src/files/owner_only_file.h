#pragma once
// A file that only its owner may read and write (0600), for a line that may
// hold a password in the clear.
//
// An existing regular file is never written in place: a descriptor opened on
// it earlier could read the new line, and a mode that cannot be set would leave
// it emptied. A fresh 0600 file is made in the same directory (of the final
// target, when path is a symbolic link, so the link stays) and renamed over it;
// the old file keeps its bytes and mode for anyone who holds it open, and a
// failure on the way leaves it exactly as it was, with no fresh file left
// behind. The fresh file keeps the owner of the file it replaces; where that
// cannot be done (another owner's file, without the privilege), it fails.
//
// Nor is the line ever put where others may write or redirect it, as ssh
// refuses a key that others could replace; it fails before anything is made or
// changed unless every directory a name is looked up in, from the root down
// (for a relative path, the root down to the working directory first), is
// owned by root or by the running user (the effective uid) and may not be
// written by others (world-writable). A directory only passed through may be
// world-writable under the sticky bit (as /tmp), where no one may rename or
// remove another's entry; the directory that holds path's last name, the
// directory of any symbolic link met on the way and the directory of the final
// file may not, sticky or not. A group-writable directory is the owner's own
// trust in that group and is accepted. The path is walked as files/file_walk.h
// says (kPasswordFileWalk), links followed there rather than by the system, so
// each directory judged is the one then passed or written in: a name swapped
// on the way cannot lead the file elsewhere.
//
// Anything but a regular file (a device such as /dev/null) is opened and
// emptied as it is, its mode kept.

#include <string>

// The descriptor, open for writing, of the file now at path and empty; -1 on
// failure.
int CreateOwnerOnlyFile(const std::string& path);

// Tells, without making or changing anything, whether CreateOwnerOnlyFile
// would take path: the same walk and judgement of every directory on the way,
// and of the owner of a file it would replace. False with errno set as it
// would fail (EACCES for a directory that is not trusted).
bool OwnerOnlyFileAllowed(const std::string& path);

// Removes the fresh file while it exists and is not yet renamed into place;
// nothing otherwise. Safe in a signal handler: a run that a signal ends at
// that moment leaves no half-made file behind.
void RemovePendingFreshFile();
