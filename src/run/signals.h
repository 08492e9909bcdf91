#pragma once

// Ctrl-C (SIGINT) becomes the interrupt key, which only sets BreakPending.
// SIGTERM and SIGHUP (the BBS shutting down, the line dropping) end the run at
// once with 255, the terminal's modes put back, and no text of the program's own.
void RouteSignals();
