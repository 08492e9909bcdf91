#pragma once
// The node program's options; any other first argument is ignored, as the
// getty may pass the caller's line name.
//
//   tolva-node --check    what a call would do with this environment; writes nothing
//   tolva-node --help     the usage, on standard output
//   tolva-node --version  the version and licence, on standard output

bool IsNodeOption(const char* firstArgument);
// The option's exit status.
int AnswerNodeOption(const char* option);
