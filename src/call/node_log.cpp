#include "call/node_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "files/file_calls.h"
#include "files/own_files.h"
#include "call/named_terminal.h"
#include "call/node_context.h"
#include "call/own_file_problem.h"
#include "process/system_log.h"

namespace {

constexpr char kPrefix[] = "tolva-node: ";

bool WriteToConsoleLog(std::string_view text) {
  return node.consoleLog.IsOpen() && WriteAllBytes(node.consoleLog.Get(), text.data(), static_cast<long>(text.size()));
}

std::string LineName() {
  if (!node.environment.device.empty()) return node.environment.device;
  char name[256];
  if (isatty(STDIN_FILENO) && ttyname_r(STDIN_FILENO, name, sizeof name) == 0) return name;
  return "none";
}

}  // namespace

std::string ConsoleLogPath() {
  if (!node.environment.consoleLog.empty()) return node.environment.consoleLog;
  const std::string& logFile = node.logFile;
  if (logFile.empty()) return "";
  const std::size_t slash = logFile.rfind('/');
  if (slash == std::string::npos) return kConsoleLogName;
  return logFile.substr(0, slash + 1) + kConsoleLogName;
}

void OpenConsoleLog() {
  const std::string path = ConsoleLogPath();
  if (path.empty()) {
    Say("no console log (the configuration could not be read and TOLVA_CONSOLE_LOG is unset); Tolva's console "
        "text is dropped");
    return;
  }
  if (!OpenOwnLogForAppending(path, NamedTerminalDevice(), node.consoleLog)) {
    Say("cannot write the console log " + path + " (" + OwnFileProblem(errno) + "); Tolva's console text is dropped");
  }
}

void Say(std::string_view message) {
  std::string line = kPrefix;
  line.append(message).append("\n");
  if (!WriteToConsoleLog(line)) WriteSystemLog(message);
}

void WriteHeading() {
  char when[32] = "";
  const std::time_t now = std::time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) != nullptr) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  const std::string heading = std::string("==== ") + when + " line " + LineName() + "\n";
  if (!WriteToConsoleLog(heading)) WriteSystemLog(heading.substr(0, heading.size() - 1));
}

void WriteClosing(int status) {
  const std::string closing = "==== exit " + std::to_string(status) + ": " + StatusMeaning(status) + "\n";
  if (!WriteToConsoleLog(closing)) WriteSystemLog(closing.substr(0, closing.size() - 1));
}

std::string StatusMeaning(int status) {
  switch (status) {
    case 0:
      return "the run completed";
    case 1:
      return "no configuration file was named";
    case 2:
      return "a file could not be opened";
    case 3:
      return "a configuration error, or a file could not be used";
    case 4:
      return "the log could not be read";
    case 255:
      return "interrupted";
    case 126:
      return "the program could not be run";
    case 127:
      return "the program was not found";
    default:
      if (status > 128) return "ended by signal " + std::to_string(status - 128);
      return "not an exit code of Tolva";
  }
}
