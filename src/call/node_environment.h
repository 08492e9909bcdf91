#pragma once
// The node's settings, taken from its environment as the node's wrapper
// exports them, each with its default.

#include <string>

struct NodeEnvironment {
  std::string config;          // TOLVA_CONFIG: Tolva's configuration, used exactly as written
  std::string bbs;             // BBS: the BBS command with its own switches, split on spaces
  std::string callerIdSource;  // CALLER_ID_SOURCE: log or getty
  std::string mailerLog;       // MAILER_LOG: the mailer's own log; empty for none
  std::string batch;           // TOLVA_BATCH: the batch file removed before the run; empty for BATCH
  std::string consoleLog;      // TOLVA_CONSOLE_LOG: empty for the default beside LOGFILE
  std::string terminal;        // TOLVA_TERMINAL: empty for none
  std::string tolva;           // TOLVA: a program the child runs in place of Tolva's own run; empty for none
  std::string timeout;         // TOLVA_TIMEOUT: the seconds Tolva's run may take; empty for the default
  bool callerIdSet = false;    // CALLER_ID is in the environment
  std::string callerId;        // CALLER_ID: the number the getty hands over
  std::string device;          // DEVICE: the caller's line, as the getty names it
};

inline constexpr char kDefaultConfig[] = "/etc/tolva/tolva.cfg";
inline constexpr char kDefaultBbs[] = "/opt/max/bin/max -w -p1";
// TOLVA_TIMEOUT's default and its range.
inline constexpr int kDefaultTolvaTimeout = 60;
inline constexpr int kLeastTolvaTimeout = 1;
inline constexpr int kMostTolvaTimeout = 3600;
inline constexpr char kSourceLog[] = "log";
inline constexpr char kSourceGetty[] = "getty";
// The terminal that keeps the run on the node's own, for trying it by hand.
inline constexpr char kOwnTerminal[] = "/dev/tty";

NodeEnvironment ReadNodeEnvironment();

// TOLVA_TIMEOUT's seconds: the default for an empty value; false, with the
// default, for a value that is not a whole number in the range.
bool TolvaTimeoutSeconds(const std::string& value, int& seconds);
