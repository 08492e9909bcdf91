#pragma once

// Replaces the caller-number file with one line: program.CallerNumber. When
// the file cannot be made, or its line cannot be written whole, the run ends
// with code 3 and no auto-login; a regular file is then left empty.
void WriteCallerFile();
