#pragma once
// A directory that no one but its owner (and its group) may change: where a
// process may remove a name, or have a file written, without another user
// being able to put something else in its place.

// True when the directory open as fd (an OwnPlace's) belongs to the running
// user (effective uid) or to root and may not be written by others, sticky
// or not; false with errno EPERM otherwise, or the system's errno. Group
// write is the owner's own trust in that group and is allowed.
bool IsClosedDirectory(int directory);
