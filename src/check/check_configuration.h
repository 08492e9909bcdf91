#pragma once
// tolva-node --check: the configuration, read by Tolva's own reader as a call
// reads it, and line by line: each value as a run reads it, a line that ends
// in LF alone and what Tolva makes of it, a line with no keyword Tolva knows,
// a missing required value.

// True when it can be read whole: node.settingsRead, node.logFile and
// node.modemString are then set as for a call.
bool CheckConfiguration();
