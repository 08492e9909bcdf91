#pragma once

// Writes the batch file: LoadCommand with the login parameter inserted in front
// of its first "-", as one line ending in CR LF. LoadCommand keeps the result.
void WriteLoginBatch();
