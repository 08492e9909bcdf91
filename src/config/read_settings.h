#pragma once

// Reads the configuration file named on the command line (the first argument
// of a run, the one after --settings of the query) into program.settings.
// Returns only when every required value is present; every problem ends the
// run through FailAndExit.
void ReadSettings();
