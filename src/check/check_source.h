#pragma once
// tolva-node --check: where a call takes the caller's number from
// (CALLER_ID_SOURCE), with LOGFILE and, for MAILER_LOG, the mailer's log and
// the position record as that source uses them (MAILER_LOG's, or that of
// LOGFILE alone). Needs the configuration.
void CheckCallerIdSource();
