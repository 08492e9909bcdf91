#include "call/getty_source.h"

#include "call/caller_id.h"
#include "call/node_context.h"
#include "call/node_log.h"
#include "call/node_logfile.h"

std::string ReduceCallerIdForLog() { return ReduceCallerId(node.environment.callerId); }

bool WriteGettyLog() {
  std::string problem;
  FreshLogFile fresh;
  if (!StartFreshLogFile(node.logFile, fresh, problem)) {
    Say(problem);
    return false;
  }
  const std::string& callerId = node.environment.callerId;
  if (callerId == "none") {
    Say("no number from the getty (CALLER_ID is none)");
  } else if (callerId.empty()) {
    Say("no number from the getty (CALLER_ID is empty or unset)");
  } else {
    const std::string number = ReduceCallerIdForLog();
    const std::string line = node.modemString + " " + number;
    if (number.empty()) {
      Say("CALLER_ID holds no letter or digit; no number for this call");
    } else if (line.size() > kMostWholeLineBytes) {
      // Tolva would see the line cut short, and a part of the number.
      Say("MODEMSTRING and the number make more than 254 characters; no number for this call");
    } else {
      WriteFreshLogFile(fresh, line + "\r\n");
    }
  }
  if (!FinishFreshLogFile(fresh, problem)) {
    Say(problem);
    return false;
  }
  return true;
}
