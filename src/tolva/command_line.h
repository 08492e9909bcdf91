#pragma once
// The options of the command line. Only a first argument that is exactly one
// of them is taken so; any other first argument is the configuration file's
// path, as typed (a file named like an option is reached as ./--help).
//
//   tolva --help             the usage, on standard output
//   tolva --version          the version and licence, on standard output
//   tolva --settings CONFIG  the settings CONFIG gives, as a run reads them
//
// An option answers and ends: exit 0, or the run's own message on standard
// error as "tolva: MESSAGE" with the run's exit code. No terminal is opened or
// changed, no banner is shown and no file is written.

bool IsOption(const char* firstArgument);
[[noreturn]] void AnswerOption(int argc, char** argv);
