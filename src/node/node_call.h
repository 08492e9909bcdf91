#pragma once

// One call: the configuration read, the console log opened and headed, the
// old batch file removed, this call's number made ready, Tolva run in the
// child, then the BBS started in the node's own process with the login word.
// Returns only when the BBS is not started: the exit status.
int RunNodeCall();
