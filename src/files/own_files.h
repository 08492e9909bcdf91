#pragma once
// The files a program keeps for itself (tolva-node's LOGFILE, its position
// record and its console log), which may hold callers' numbers and names.
// Whoever runs it, root included, none of them is ever reached through a
// symbolic link, nor is one a file that another user owns, nor a FIFO: a
// file planted by someone else in its place is refused, never read, appended
// to or renamed over.
//
// The path is walked as files/file_walk.h says (kOwnFileWalk): every directory
// from the root down, the working directory's own way for a relative path
// included, must be owned by the running user (effective uid) or by root, and
// not be writable by others unless it has the sticky bit, so that no one else
// can swap a name on the way. A refusal sets errno:
//   ELOOP   a symbolic link is on the way, or is the file itself;
//   EPERM   the file, or a directory on the way, belongs to another user, or
//           a directory on the way may be written by others;
//   EINVAL  the file is not a regular file (a directory, a FIFO, a device);
//   ENOENT  the file does not exist (a directory on the way is missing);
// or the system's own errno.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "files/descriptor.h"
#include "files/file_walk.h"

// The place of an own file, walked under policy (kClosedPlaceWalk for an old
// batch file that is to be removed).
bool FindOwnPlace(const std::string& path, OwnPlace& place, const WalkPolicy& policy = kOwnFileWalk);

// Opens the existing file at place for reading. status is filled.
bool OpenOwnFile(const OwnPlace& place, Descriptor& file, struct stat& status);

// Reads up to count bytes from the start of the file; the number read, -1 on
// failure.
long ReadFileStart(int fd, void* bytes, long count);

// A fresh file (mode 0600) of a name no one uses yet in place's directory,
// for writing; freshName is its name there.
bool CreateFreshOwnFile(const OwnPlace& place, Descriptor& file, std::string& freshName);
// Renames the fresh file over place's name; false (errno set) otherwise.
bool PutFreshOwnFileInPlace(const OwnPlace& place, const std::string& freshName);
// Removes it, keeping errno.
void RemoveFreshOwnFile(const OwnPlace& place, const std::string& freshName);
// Removes the name at place when it is there; false when it stays.
bool RemoveOwnName(const OwnPlace& place);

// Opens a log for appending, created 0600 when missing. It must be a regular
// file of the running user's own (one that others may read or write is made
// 0600), /dev/null, or the character device terminal (0 for none).
bool OpenOwnLogForAppending(const std::string& path, dev_t terminal, Descriptor& log);

// Tells without opening, making or changing anything whether
// OpenOwnLogForAppending would take path: true when the name is free (exists
// false; it would be created in place's directory) or holds a log it would
// append to (status filled); false with errno as the header says (EINVAL for
// a FIFO, which the open refuses whether or not it has a reader).
bool OwnLogAllowed(const std::string& path, dev_t terminal, OwnPlace& place, bool& exists, struct stat& status);
