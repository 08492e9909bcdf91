#include "call/bbs_command.h"

#include <cerrno>
#include <cstring>

#include "call/node_context.h"
#include "call/node_log.h"
#include "process/given_state.h"
#include "process/run_program.h"

std::vector<std::string> BbsWords(const std::string& bbs, const std::string& loginWord) {
  std::vector<std::string> words;
  bool inserted = loginWord.empty();
  for (std::size_t at = bbs.find_first_not_of(' '); at != std::string::npos; at = bbs.find_first_not_of(' ', at)) {
    std::size_t end = bbs.find(' ', at);
    if (end == std::string::npos) end = bbs.size();
    if (!inserted && !words.empty() && bbs[at] == '-') {
      words.push_back(loginWord);
      inserted = true;
    }
    words.emplace_back(bbs, at, end - at);
    at = end;
  }
  if (!inserted && !words.empty()) words.push_back(loginWord);
  return words;
}

int StartBbs(const std::vector<std::string>& words) {
  std::vector<char*> arguments;
  arguments.reserve(words.size() + 1);
  for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);
  // A stop that comes once the mask is put back ends the call as one before.
  EndOnStopUntilExec(node.given, node.consoleLog.IsOpen() ? node.consoleLog.Get() : -1,
                     "tolva-node: interrupted; the BBS is not started\n");
  RestoreGivenState(node.given);
  RunProgram(arguments.data());
  const int failure = errno;
  Say("cannot start the BBS " + words.front() + " (" + std::strerror(failure) + ")");
  return StatusOfUnrunnable(failure);
}
