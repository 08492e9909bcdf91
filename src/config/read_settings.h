#pragma once
#include <cstdint>
#include <string>

// Reads the configuration file named on the command line (the first argument
// of a run, the one after --settings of the query) into program.settings.
// Returns only when every required value is present; every problem ends the
// run through FailAndExit, with the bell.
void ReadSettings();

// The same reading, for a caller that goes on when it fails: false, with the
// message a run would show (without its line end) and the run's exit code;
// nothing is shown. program.settings then holds what was read before the
// problem.
bool ReadSettingsReporting(std::string& failure, std::uint8_t& failureCode);
