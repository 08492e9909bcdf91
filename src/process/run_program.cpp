/*
 * Replaces the process by another program, and turns a failed exec's errno into an exit status.
 */
#include "process/run_program.h"

#include <unistd.h>

#include <cerrno>

void RunProgram(char* const argv[]) { execvp(argv[0], argv); }

int StatusOfUnrunnable(int error) { return error == ENOENT || error == ENOTDIR ? 127 : 126; }
