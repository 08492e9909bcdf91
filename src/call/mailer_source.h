#pragma once

#include <sys/stat.h>

#include <string>

#include "files/descriptor.h"

// LOGFILE written afresh from what the mailer added to MAILER_LOG since the
// node's previous call, read from the recorded position on: this call's
// caller-ID line alone, or none (see mailer_delta.h). A log that changed since
// (another file, or shorter than recorded), a missing record or one that
// cannot be trusted gives the call no number; in every case the log's lines
// are marked as passed in the position record, so that no later call gets
// this call's number. False, with a message, when LOGFILE was not replaced
// or the record not written.
bool PassOnMailerLines();

// Opens MAILER_LOG for reading; false when it cannot be, errno EINVAL when it
// is not a regular file. status is its status.
bool OpenMailerLog(Descriptor& log, struct stat& status);
// True when path names the file of status (LOGFILE, say).
bool IsSameFile(const struct stat& status, const std::string& path);
