#pragma once
// In the fuzz targets a run that ends must not end the process: the fuzz
// build links this replacement of FailAndExit and EndProgram, which brings the
// control back to the target that started the phase.

#include <cstdint>
#include <string>

struct EndedRun {
  std::uint8_t code = 0;
  std::string message;  // the pieces FailAndExit was given, joined
};

// Runs phase. True when it returned; false when it ended the run through
// FailAndExit or EndProgram, with the code and the message in ended. The
// phase's frames are left without being unwound, which is sound because the
// program keeps no object with a destructor on the stack of a failing phase;
// a descriptor it had open stays open (see CloseIfOpen).
bool RunPhase(void (*phase)(), EndedRun& ended);

// Closes fd if it is open: a descriptor a phase left open when it ended.
void CloseIfOpen(int fd);
// The number the next descriptor opened will get.
int NextFreeDescriptor();
