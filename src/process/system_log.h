#pragma once
// The system log, for what the node cannot write anywhere else.
#include <string_view>

// One message to syslog, tagged tolva-node, of the user facility.
void WriteSystemLog(std::string_view message);
