/*
 * Thin wrappers around setenv and execvp, with the exec's errno mapped to a status: EACCES gives
 * 126.
 */
#include "process/run_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

bool SetForProgram(const char* name, const std::string& value) { return setenv(name, value.c_str(), 1) == 0; }

void RunProgram(char* const argv[]) { execvp(argv[0], argv); }

int StatusOfUnrunnable(int error) { return error == ENOENT || error == ENOTDIR ? 127 : 126; }
