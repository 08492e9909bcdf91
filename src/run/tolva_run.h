#pragma once
// One run of Tolva, as `tolva CONFIG` makes it: the signals routed, the
// console prepared, the banner, the phases in order, the end. Both programs
// run it: tolva in its own process, tolva-node in its child.

// loginWordFd: when the run completes with a login word in the batch line,
// the word ("-j" and what follows it, without the space that ends it) is
// written there, so that the node has it without reading the batch file
// back; -1 for none. A failing write leaves the run as it is.
// settingsRead: program.settings already holds the whole reading of the
// configuration (the node read it just before), so it is not read again; a
// reading shows nothing on the console when it succeeds.
[[noreturn]] void RunTolva(const char* configArgument, int loginWordFd, bool settingsRead = false);

// The descriptor named by TOLVA_LOGIN_FD, through which a node that runs tolva
// as its own program takes the login word; -1 when it names none.
int LoginWordDescriptorFromEnvironment();
