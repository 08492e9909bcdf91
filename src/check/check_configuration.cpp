#include "check/check_configuration.h"

#include <sys/stat.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "autologin/load_command.h"
#include "config/config_line_reader.h"
#include "config/flag_settings.h"
#include "call/node_configuration.h"
#include "config/setting_line.h"
#include "config/text_settings.h"
#include "files/descriptor.h"
#include "files/file_calls.h"
#include "files/resolve_path.h"
#include "files/text_input.h"
#include "check/check_report.h"
#include "call/node_context.h"
#include "program/context.h"
#include "text/characters.h"

namespace {

constexpr char kMendLineEnds[] = "give the file CR LF line ends (unix2dos FILE)";

std::string Config() { return ShownPath(node.environment.config); }

// The value the line alone gives its keyword, as a run takes it.
std::string ValueOfLine(const ShortText& line, const ShortText& keyword) {
  Settings alone;
  ShortText refused;
  TakeSettingLineInto(line, alone, refused);
  std::string value = "no value (neither YES nor NO)";
  for (const TextSetting& text : kTextSettings) {
    if (keyword == text.keyword) value = Shown((alone.*text.field).View());
  }
  for (const FlagSetting& flag : kFlagSettings) {
    if (keyword == flag.keyword && refused.Empty()) value = alone.*flag.field ? "YES" : "NO";
  }
  return value;
}

// A line with an LF that ends no line: Tolva reads on to the next CR.
void ReportLineFeed(int number, const ShortText& line) {
  const std::string start = "line " + std::to_string(number) + " of " + Config() +
                            " ends in LF alone, which ends no line for Tolva: it reads " + Shown(line.View()) +
                            " as one line, ";
  std::string made;
  if (line.At(1) == ';') {
    made = "a comment, so what follows the LF is not read as settings";
  } else {
    const ShortText keyword = SettingLineKeyword(line);
    const bool lastByte = line.At(line.Length()) == kLineFeed;
    made = keyword.Empty()
               ? std::string("with no keyword, which a run passes over")
               : std::string(keyword.View()) + " " + ValueOfLine(line, keyword) +
                     (lastByte ? ", the LF included" : ", and what follows the LF is not a line of its own");
  }
  ReportProblem(start + made + "; " + kMendLineEnds);
}

// Every line as the reader gives it; the end test after each line, as a run
// does.
void CheckLines() {
  TextInput input;
  if (!OpenTextInput(input, node.environment.config.c_str())) return;
  ShortText line;
  int number = 0;
  do {
    ReadConfigLine(input, line);
    ++number;
    if (line.Empty()) continue;
    if (line.View().find(static_cast<char>(kLineFeed)) != std::string_view::npos) {
      ReportLineFeed(number, line);
    } else if (line.At(1) != ';' && SettingLineKeyword(line).Empty()) {
      ReportNote("line " + std::to_string(number) + " of " + Config() + ", " + Shown(line.View()) +
                 ", holds no keyword Tolva knows; a run passes over it");
    }
  } while (!ConfigInputEnded(input));
  CloseTextInput(input);
}

void ReportValues() {
  for (const TextSetting& text : kTextSettings) {
    const std::string_view value = (program.settings.*text.field).View();
    std::string path;
    std::string said = std::string(text.keyword) + " is " + Shown(value);
    if (text.namesFile && ResolvePath(value, path)) said += ", the file " + ShownPath(path);
    ReportOk(said);
  }
  for (const FlagSetting& flag : kFlagSettings) {
    ReportOk(std::string(flag.keyword) + " is " + (program.settings.*flag.field ? "YES" : "NO"));
  }
}

// What a file that is not a regular one is, in a sysop's words.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The refusal of WriteLoginBatch, which every run that looks a caller up
// reaches, whether or not a caller is found.
void CheckLoadCommand() {
  const ShortText& command = program.settings.LoadCommand;
  if (program.settings.DisableAutologin || LoginParameterPlace(command) != 0) return;
  ReportProblem("LOADMAX " + Shown(command.View()) +
                " holds no \"-\", in front of which the login parameter goes: every run of Tolva ends with "
                "\"Something weird about LOADMAX string in config file! No -parameters!\" and a call starts the BBS "
                "without auto-login; give LOADMAX the BBS's whole command line, its switches included");
}

}  // namespace

bool CheckConfiguration() {
  const std::string& config = node.environment.config;
  struct stat status;
  if (stat(config.c_str(), &status) != 0) {
    ReportProblem("TOLVA_CONFIG " + Config() + " cannot be read (" + std::strerror(errno) +
                  "); a call runs Tolva, which ends at once, and starts the BBS without auto-login; name the "
                  "configuration in TOLVA_CONFIG in the node's wrapper");
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    ReportProblem("TOLVA_CONFIG " + Config() + " is " + KindOf(status.st_mode) +
                  ", not a regular file; a call does not run Tolva and starts the BBS without auto-login; name "
                  "the configuration file itself");
    return false;
  }
  {
    const Descriptor probe(OpenRetrying(config.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    if (!probe.IsOpen()) {
      ReportProblem("TOLVA_CONFIG " + Config() + " cannot be read (" + std::strerror(errno) +
                    "); a call runs Tolva, which ends at once with \"Cannot open ... from command line!\", and "
                    "starts the BBS without auto-login; let the node's user read it");
      return false;
    }
  }
  CheckLines();
  std::string failure;
  std::uint8_t code = 0;
  if (!ReadNodeConfiguration(failure, code)) {
    ReportProblem(
        "the configuration " + Config() + " cannot be read: " + Shown(failure) + " (Tolva's run ends with " +
        std::to_string(code) +
        "); a call leaves LOGFILE and the batch file alone and starts the BBS without auto-login; mend or add the line "
        "it names");
    return false;
  }
  ReportValues();
  CheckLoadCommand();
  return true;
}
