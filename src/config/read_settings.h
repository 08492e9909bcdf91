#pragma once

// Reads the configuration file named by the first command-line argument into
// program.settings. Returns only when every required value is present; every
// problem ends the run through FailAndExit.
void ReadSettings();
