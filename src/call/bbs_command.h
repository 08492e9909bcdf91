#pragma once
// The BBS command: BBS split on spaces (its words reach the BBS as written,
// no globbing, no quoting), with the login word in front of its first switch
// (a word after the program that begins with "-"), or at its end when it has
// none.

#include <string>
#include <vector>

std::vector<std::string> BbsWords(const std::string& bbs, const std::string& loginWord);

// Becomes the BBS: the given signal mask and actions, umask and core limit
// put back, the console log closed. Returns only when the BBS cannot be
// started: the exit status, with the reason in the console log.
int StartBbs(const std::vector<std::string>& words);
