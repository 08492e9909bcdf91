#pragma once
// The node program's options; any other argument that begins with "-" is
// refused, so that a mistyped option never runs a call, and any word without
// one is ignored, as the getty may pass the caller's line name.
//
//   tolva-node --check    what a call would do with this environment; writes nothing
//   tolva-node --help     the usage, on standard output
//   tolva-node --version  the version and licence, on standard output

bool IsNodeOption(const char* firstArgument);
// 0 when every argument may stand; else, with one line on standard error
// naming the first that may not, the exit status 2.
int RefusedArgument(int argc, char** argv);
// The option's exit status.
int AnswerNodeOption(const char* option);
