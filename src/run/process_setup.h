#pragma once

// Done first, before any file is opened:
// - core dumps are off for the whole run, since the process holds the
//   passwords of every user record it has read;
// - standard input, output and error that were closed at start are opened on
//   /dev/null, so no file opened later takes their numbers (console text
//   written to standard output could otherwise land in it).
void SecureProcess();

// The second step alone: standard input, output and error that are closed are
// opened on /dev/null.
void KeepStandardDescriptorsOpen();
