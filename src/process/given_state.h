#pragma once
// What the node program was given by whatever started it (a getty, a mailer),
// put back for the BBS it becomes: the signal mask, the actions of SIGCHLD
// and SIGXFSZ, the umask and the core-size limit.

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>

struct GivenState {
  sigset_t mask;
  sigset_t ignoredStops;  // the stops that were ignored when the node started
  struct sigaction childAction;
  struct sigaction fileSizeAction;
  mode_t umask;
  struct rlimit core;
};

// Saves them, then blocks the stops (CallStops) and SIGCHLD, gives SIGCHLD
// its default action (an ignored one would leave no child to wait for),
// ignores SIGXFSZ (a write beyond the file-size limit then fails with EFBIG,
// reported as any failed write), sets the umask to 077 and turns core dumps
// off (the soft limit only, so that it can be put back).
void TakeGivenState(GivenState& given);
void RestoreGivenState(const GivenState& given);

// The stops the node acts on; all are blocked from TakeGivenState on. One
// that was ignored when the node started (as a shell leaves them for a
// command it starts in the background) stays ignored: it is no stop.
bool IsStopSignal(const GivenState& given, int signal);

// A stop that came while they were blocked, taken: its number, or 0.
int TakePendingStop(const GivenState& given);

// In the child, before Tolva's run or the exec of TOLVA: the interrupt and
// quit keys act on the run as on one started by hand (their default action),
// and the rest of the given state is put back.
void GiveChildItsSignals(const GivenState& given);

// From here until the exec that follows, a stop that comes (one that was not
// ignored when the node started) writes message to fd (-1 for none) and ends
// the process with status 1. The exec gives the stops back the default
// action they were given.
void EndOnStopUntilExec(const GivenState& given, int fd, const char* message);
