/*
 * Sends a single message to syslog, opening and closing the log around it.
 */
#include "process/system_log.h"

#include <syslog.h>

void WriteSystemLog(std::string_view message) {
  openlog("tolva-node", LOG_PID, LOG_USER);
  // The precision bounds a view that need not end in NUL, and the fixed format keeps percent signs
  // in the message literal.
  syslog(LOG_NOTICE, "%.*s", static_cast<int>(message.size()), message.data());
  closelog();
}
