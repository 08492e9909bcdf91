#include "run/signals.h"

#include <unistd.h>

#include <csignal>

#include "console/console.h"

namespace {

void OnInterruptKey(int) { RaiseBreak(); }

void OnTermination(int) {
  RestoreTerminalModes();
  _exit(255);
}

void Route(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // file operations go on after the interrupt key
  sigaction(signal, &action, nullptr);
}

}  // namespace

void RouteSignals() {
  Route(SIGINT, OnInterruptKey);
  Route(SIGTERM, OnTermination);
  Route(SIGHUP, OnTermination);
}
