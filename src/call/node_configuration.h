#pragma once
// TOLVA_CONFIG, read by Tolva's own reader, as a call and --check read it.

#include <cstdint>
#include <string>

// True when TOLVA_CONFIG names something that is not a regular file: a FIFO
// would hold the call up, and Tolva's run would not read the same.
bool ConfigurationIsNoRegularFile();

// Reads it into program.settings and takes what the node needs of it:
// node.logFile (LOGFILE, found as Tolva finds it), node.modemString and
// node.settingsRead. False with the message a run would show and its exit code.
bool ReadNodeConfiguration(std::string& failure, std::uint8_t& failureCode);
