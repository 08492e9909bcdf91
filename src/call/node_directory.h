#pragma once
// The node's directory: the one that holds the node's own LOGFILE (the
// getty's number or the mailer's lines are written there) or, with LOGFILE
// alone, the one that holds LOGFILE's position record, which is OUTPUT's
// directory (found as Tolva finds OUTPUT). Its owner is the BBS's user.

#include <string>

// The directory's path ("." for the working directory); empty when it is
// not known (the configuration was not read).
std::string NodeDirectory();

// The directory that holds path's last name.
std::string DirectoryOf(const std::string& path);
