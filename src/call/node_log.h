#pragma once
// The console log: the run's console text and the node's own messages, each
// call headed and closed by a "====" line. What cannot be written there goes
// to the system log; nothing ever goes to the caller's line.

#include <string>
#include <string_view>

inline constexpr char kConsoleLogName[] = "tolva-console.log";

// The console log's path: TOLVA_CONSOLE_LOG, else tolva-console.log in
// LOGFILE's directory; empty when neither is known.
std::string ConsoleLogPath();
// Opens it (see OpenOwnLogForAppending), or says why it cannot be.
void OpenConsoleLog();
// "tolva-node: " and the message, as one line.
void Say(std::string_view message);
// "==== DATE TIME line NAME".
void WriteHeading();
// "==== exit N: meaning".
void WriteClosing(int status);
// What an exit status of a run means, as the closing line says it.
std::string StatusMeaning(int status);
