#pragma once

// Writes the batch file: LoadCommand with the login parameter inserted in front
// of its first switch.
void WriteLoginBatch();
