#pragma once
// What the node program was given by whatever started it (a getty, a mailer),
// put back for the BBS it becomes: the signal mask, SIGCHLD's action, the
// umask and the core-size limit.

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>

struct GivenState {
  sigset_t mask;
  sigset_t ignoredStops;  // the stops that were ignored when the node started
  struct sigaction childAction;
  mode_t umask;
  struct rlimit core;
};

// Saves them, then blocks the stops (SIGINT, SIGHUP, SIGTERM) and SIGCHLD,
// gives SIGCHLD its default action (an ignored one would leave no child to
// wait for), sets the umask to 077 and turns core dumps off (the soft limit
// only, so that it can be put back).
void TakeGivenState(GivenState& given);
void RestoreGivenState(const GivenState& given);

// The stops the node acts on; all three are blocked from TakeGivenState on.
// One that was ignored when the node started (as a shell leaves them for a
// command it starts in the background) stays ignored: it is no stop.
bool IsStopSignal(const GivenState& given, int signal);

// A stop that came while they were blocked, taken: its number, or 0.
int TakePendingStop(const GivenState& given);

// From here until the exec that follows, a stop that comes (one that was not
// ignored when the node started) writes message to fd (-1 for none) and ends
// the process with status 1. The exec gives the stops back the default
// action they were given.
void EndOnStopUntilExec(const GivenState& given, int fd, const char* message);
