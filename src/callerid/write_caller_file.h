#pragma once

// Replaces the caller-number file with one line: program.CallerNumber.
void WriteCallerFile();
