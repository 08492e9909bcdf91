// tolva-node: starts the BBS for a caller who has just connected, logged in
// at once when Tolva knows the caller. Run by the getty (through the node's
// wrapper), with its settings in the environment; `tolva-node --check` reads
// everything a call would read and tells what a call would do.

#include <cstdio>
#include <cstring>

#include "node/node_call.h"
#include "check/node_check.h"
#include "call/node_context.h"
#include "node/node_options.h"
#include "files/file_walk.h"
#include "process/given_state.h"
#include "run/process_setup.h"

int main(int argc, char** argv) {
  // The stops are held from the start until this call's number is made
  // ready, so that no moment leaves its lines for the next call.
  TakeGivenState(node.given);
  KeepStandardDescriptorsOpen();
  node.environment = ReadNodeEnvironment();
  if (const int refused = RefusedArgument(argc, argv); refused != 0) return refused;
  if (argc > 1 && IsNodeOption(argv[1])) return AnswerNodeOption(argv[1]);
  // The call never leaves its working directory, where its relative paths start.
  JudgeWorkingDirectoryOnce();
  return RunNodeCall();
}
