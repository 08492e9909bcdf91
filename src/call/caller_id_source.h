#pragma once
// Where the number Tolva acts on comes from, so that it belongs to this call
// or there is none: the getty's CALLER_ID, the lines the mailer added to its
// log since the node's previous call, or those added to LOGFILE when it is
// the mailer's log.

// Runs the source CALLER_ID_SOURCE names; node.runTolva becomes false when
// LOGFILE could still hold another call's number.
void PrepareCallerId();
