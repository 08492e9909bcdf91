#pragma once
// Replacing the process by another program.

#include <string>

// Sets an environment variable for the program the process then runs; false
// when it cannot be set.
bool SetForProgram(const char* name, const std::string& value);

// execvp(): argv[0] is searched on PATH when it holds no "/". Returns only on
// failure, with errno set.
void RunProgram(char* const argv[]);

// The exit status a shell gives for a program it could not run with this
// errno: 127 when it was not found, 126 otherwise.
int StatusOfUnrunnable(int error);
