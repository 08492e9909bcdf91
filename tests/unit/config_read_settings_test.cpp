// ReadSettings over configuration files made by each test: the values it
// takes, and the message and exit code of every way it fails.

#include "config/read_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "program/context.h"
#include "program/settings.h"
#include "support/phase_test.h"

namespace {

// A complete configuration; the cases add lines after it, so that a later
// line of a keyword overrides its line here.
const std::string kBase =
    "LOGFILE /var/log/mailer.log\r\n"
    "OUTPUT /bbs/caller.txt\r\n"
    "LOADMAX /bbs/max -w -p1\r\n"
    "BATCH /bbs/login.sh\r\n"
    "MODEMSTRING nmbr = \r\n"
    "AREACODE 604\r\n"
    "USERBBS /bbs/user.bbs\r\n";

// The settings that kBase gives, written out by hand, so a change to kBase needs the same change
// here. Values come out in upper case. LOADMAX keeps the rest of its line, options included, and
// MODEMSTRING keeps its trailing space: "nmbr = " becomes "NMBR = ". The two flags keep their
// defaults, as kBase does not mention them.
Settings BaseSettings() {
  Settings settings;
  settings.LogFile = "/VAR/LOG/MAILER.LOG";
  settings.OutputFile = "/BBS/CALLER.TXT";
  settings.LoadCommand = "/BBS/MAX -W -P1";
  settings.BatchFile = "/BBS/LOGIN.SH";
  settings.ModemString = "NMBR = ";
  settings.AreaCode = "604";
  settings.UserFile = "/BBS/USER.BBS";
  return settings;
}

// Every field of the settings on one line, so that a failed comparison shows
// which values differ. Built by appending piece by piece: g++ 12 at -O3 warns
// falsely (-Wrestrict) about a chain of operator+ on temporaries.
std::string Describe(const Settings& s) {
  std::string text;
  // The quotes make spaces at the end of a value visible, as in ModemString="NMBR = ".
  auto add = [&text](const char* name, std::string_view value, bool quoted) {
    if (!text.empty()) text += ' ';
    text += name;
    text += '=';
    if (quoted) text += '"';
    text += value;
    if (quoted) text += '"';
  };
  // TakesTheValues compares settings through this text alone, so a field that is not added here
  // can differ without failing a case.
  add("LogFile", s.LogFile.View(), true);
  add("OutputFile", s.OutputFile.View(), true);
  add("LoadCommand", s.LoadCommand.View(), true);
  add("BatchFile", s.BatchFile.View(), true);
  add("ModemString", s.ModemString.View(), true);
  add("AreaCode", s.AreaCode.View(), true);
  add("UserFile", s.UserFile.View(), true);
  add("DisableAutologin", s.DisableAutologin ? "1" : "0", false);
  add("AllowPassword", s.AllowPassword ? "1" : "0", false);
  return text;
}

class ReadSettingsTest : public tolva_test::PhaseTest {
 protected:
  std::string WriteConfig(const std::string& bytes) const { return WriteFile("tolva.cfg", bytes); }

  // Runs ReadSettings in a child process on the argument, with the console on
  // a file; the child must end with the code, having written the bell, the
  // message and a line end.
  void ExpectFailure(const char* argument, const std::string& message, int code, const char* name) {
    // The cases share one console file. If it cannot be emptied the helper stops, since the text
    // of the case before would be compared with this message.
    ASSERT_NO_FATAL_FAILURE(EmptyConsole());
    // ReadSettings ends the process when it fails, so it runs in a death-test child. What the
    // child does to program is lost with it, but its console text reaches the file behind
    // consoleFd_, which the parent reads afterwards. Code 99 is none of the codes expected here
    // (1, 2 and 3), so a return is told from a failure. The empty pattern accepts whatever reaches
    // standard error.
    EXPECT_EXIT(
        {
          program = ProgramContext{};
          program.configArgument = argument;
          PrepareConsoleOn(consoleFd_, ConsoleKind::Plain, 80);
          ReadSettings();
          std::exit(99);  // ReadSettings returned
        },
        ::testing::ExitedWithCode(code), "")
        << name;
    EXPECT_EQ(ConsoleText(), "\a" + message + "\r\n") << name;
  }
};

struct ValueCase {
  const char* name;
  std::string file;
  void (*expect)(Settings&);  // changes the expected settings from BaseSettings()
};

// A case that ReadSettings wrongly fails ends this test process with the
// failure's code, its message on standard output.
TEST_F(ReadSettingsTest, TakesTheValues) {
  // An empty lambda says that the added lines change nothing. A text value needs a space straight
  // after its keyword, so "LOGFILE=/other" and "LOGFILE\t/other" are passed over. AREACODE takes
  // its first word and keeps the digits: "(604)-55" gives "60455", "6 04" gives "6". ALLOWPASSWORD
  // searches its text for YES and then for NO, so "yesterday" sets it and "none" clears it.
  const ValueCase cases[] = {
      {"the complete base", kBase, [](Settings&) {}},
      {"indented lower-case keywords with a second word",
       kBase + "   logfile /var/log/other.log second\r\n  modemstring ring nmbr: x\r\n"
               "  loadmax /bbs/max -w -p2 extra\r\n",
       [](Settings& s) {
         s.LogFile = "/VAR/LOG/OTHER.LOG";
         s.ModemString = "RING NMBR: X";
         s.LoadCommand = "/BBS/MAX -W -P2 EXTRA";
       }},
      {"tab-indented line, keyword joined by tab or =",
       kBase + "\tLOGFILE /other\r\nLOGFILE\t/other\r\nLOGFILE=/other\r\nOUTPUT= /other\r\n", [](Settings&) {}},
      {"spaces around a first word", kBase + "BATCH     /a.sh    b\r\n", [](Settings& s) { s.BatchFile = "/A.SH"; }},
      {"a modem string ending in spaces keeps them", kBase + "MODEMSTRING   caller  id:  \r\n",
       [](Settings& s) { s.ModemString = "CALLER  ID:  "; }},
      {"area code with brackets and dashes", kBase + "AREACODE (604)-55\r\n",
       [](Settings& s) { s.AreaCode = "60455"; }},
      {"area code is the first word only", kBase + "AREACODE 6 04\r\n", [](Settings& s) { s.AreaCode = "6"; }},
      {"allowpassword yes", kBase + "ALLOWPASSWORD YES\r\n", [](Settings& s) { s.AllowPassword = true; }},
      {"allowpassword none after yes", kBase + "ALLOWPASSWORD YES\r\nallowpassword none\r\n", [](Settings&) {}},
      {"yes inside a word", kBase + "ALLOWPASSWORD yesterday\r\n", [](Settings& s) { s.AllowPassword = true; }},
      {"yes is searched before no", kBase + "ALLOWPASSWORD NO YES\r\n", [](Settings& s) { s.AllowPassword = true; }},
      {"allowpassword joined by a tab is no keyword", kBase + "ALLOWPASSWORD\tTRUE\r\n", [](Settings&) {}},
      {"spaces then ; with disable_autologin yes", kBase + "   ; DISABLE_AUTOLOGIN YES\r\n",
       [](Settings& s) { s.DisableAutologin = true; }},
      {"; in the first column is a comment", kBase + "; DISABLE_AUTOLOGIN YES\r\n;ALLOWPASSWORD TRUE\r\n",
       [](Settings&) {}},
      {"disable_autologin after another word", kBase + "rem disable_autologin yes\r\n",
       [](Settings& s) { s.DisableAutologin = true; }},
      {"disable_autologin at the end of a line", kBase + "SET DISABLE_AUTOLOGIN\r\n", [](Settings&) {}},
      {"disable_autologin no after yes", kBase + "DISABLE_AUTOLOGIN YES\r\nDISABLE_AUTOLOGIN NO\r\n", [](Settings&) {}},
      {"a logfile line is a logfile line whatever it holds", kBase + "LOGFILE /a DISABLE_AUTOLOGIN YES\r\n",
       [](Settings& s) { s.LogFile = "/A"; }},
      {"a keyword given twice", kBase + "OUTPUT /first\r\nOUTPUT /second\r\n",
       [](Settings& s) { s.OutputFile = "/SECOND"; }},
      {"lines ended by cr alone, last without an end",
       "LOGFILE /l\rOUTPUT /o\rLOADMAX m -x\rBATCH /b\r"
       "MODEMSTRING n\rAREACODE 1\rUSERBBS /u",
       [](Settings& s) {
         // This file does not begin with kBase, so the base values are cleared first; a field left
         // out below would be expected to hold its default.
         s = Settings{};
         s.LogFile = "/L";
         s.OutputFile = "/O";
         s.LoadCommand = "M -X";
         s.BatchFile = "/B";
         s.ModemString = "N";
         s.AreaCode = "1";
         s.UserFile = "/U";
       }},
      {"text after ctrl-z has no effect", kBase + "OUTPUT /kept\x1aOUTPUT /lost\r\n",
       [](Settings& s) { s.OutputFile = "/KEPT"; }},
  };
  for (const ValueCase& c : cases) {
    // Each case starts from a new context, so that a value taken from one file cannot satisfy the
    // case after it.
    program = ProgramContext{};
    const std::string path = WriteConfig(c.file);
    program.configArgument = path.c_str();
    ReadSettings();
    Settings expected = BaseSettings();
    c.expect(expected);
    EXPECT_EQ(Describe(program.settings), Describe(expected)) << c.name;
  }
}

struct FailureCase {
  const char* name;
  std::string file;
  const char* message;
};

TEST_F(ReadSettingsTest, ReportsABadFileWithCode3) {
  // This removes just the one line, because USERBBS stands last in kBase; a line added to kBase
  // after it would be lost as well.
  const std::string withoutUserbbs = kBase.substr(0, kBase.find("USERBBS"));
  // Missing values are looked for after the reading, in a fixed order, and the first one is named:
  // with LOADMAX, BATCH and MODEMSTRING all absent the message is about LOADMAX. A bad flag value
  // ends the run at its own line, so "ALLOWPASSWORD Y" is reported before the DISABLE_AUTOLOGIN
  // line after it is read. In the last case "OUTPUT" without a space is no keyword line, but
  // "OUTPUT " is one with an empty value, and it replaces the path from kBase.
  const FailureCase cases[] = {
      {"a keyword with no value", kBase + "LOGFILE \r\n", "No LOGFILE keyword in the logfile!"},
      {"a keyword with only spaces", kBase + "LOGFILE     \r\n", "No LOGFILE keyword in the logfile!"},
      {"an area code without digits", kBase + "AREACODE n/a\r\n", "No AREACODE keyword in the logfile!"},
      {"allowpassword true, before the required test", "ALLOWPASSWORD TRUE\r\n",
       "No AllowPassword keyword in config file!"},
      {"allowpassword y, later lines unread", "ALLOWPASSWORD Y\r\nDISABLE_AUTOLOGIN MAYBE\r\n" + kBase,
       "No AllowPassword keyword in config file!"},
      {"spaces then ; with disable_autologin maybe", kBase + "  ; DISABLE_AUTOLOGIN MAYBE\r\n",
       "No DISABLE_AUTOLOGIN keyword in config file!"},
      {"an empty file", "", "No LOGFILE keyword in the logfile!"},
      {"only comments and empty lines", "; LOGFILE /a\r\n\r\n;\r\n", "No LOGFILE keyword in the logfile!"},
      {"ctrl-z as first byte", "\x1a" + kBase, "No LOGFILE keyword in the logfile!"},
      {"a tab-indented logfile line", "\tLOGFILE /a\r\n" + kBase.substr(kBase.find("OUTPUT")),
       "No LOGFILE keyword in the logfile!"},
      {"lines ended by lf alone are one line", "LOGFILE /a\nOUTPUT /b\nLOADMAX m -x\nBATCH /c\n",
       "No OUTPUT keyword in the logfile!"},
      {"only userbbs and areacode", "USERBBS /u\r\nAREACODE 604\r\n", "No LOGFILE keyword in the logfile!"},
      {"only logfile", "LOGFILE /l\r\n", "No OUTPUT keyword in the logfile!"},
      {"no loadmax, batch or modemstring", "LOGFILE /l\r\nOUTPUT /o\r\nAREACODE 1\r\nUSERBBS /u\r\n",
       "No LOADMAX keyword in the logfile!"},
      {"no batch or userbbs", "LOGFILE /l\r\nOUTPUT /o\r\nLOADMAX m -x\r\nMODEMSTRING n\r\nAREACODE 1\r\n",
       "No BATCH keyword in the logfile!"},
      {"no modemstring or userbbs", "LOGFILE /l\r\nOUTPUT /o\r\nLOADMAX m -x\r\nBATCH /b\r\nAREACODE 1\r\n",
       "No MODEMSTRING keyword in the logfile!"},
      {"only userbbs missing", withoutUserbbs, "No USERBBS keyword in the logfile!"},
      {"disable_autologin yes still needs userbbs", withoutUserbbs + "DISABLE_AUTOLOGIN YES\r\n",
       "No USERBBS keyword in the logfile!"},
      {"the last line of a keyword empties it", kBase + "OUTPUT\r\nOUTPUT \r\n", "No OUTPUT keyword in the logfile!"},
  };
  for (const FailureCase& c : cases) {
    const std::string path = WriteConfig(c.file);
    ExpectFailure(path.c_str(), c.message, 3, c.name);
  }
}

TEST_F(ReadSettingsTest, NoArgument) {
  // No argument and an empty one are different failures: nullptr ends with code 1, while "" is
  // taken as a file name that cannot be opened and ends with code 2.
  ExpectFailure(nullptr, "No config file path/name entered on command line!", 1, "no argument");
}

TEST_F(ReadSettingsTest, AFileThatCannotBeOpenedIsNamedAsTyped) {
  // A complete configuration does exist as tolva.cfg, so if "Tolva.cfg" were looked up without
  // regard to case, ReadSettings would return and the child would end with 99 instead of 2.
  WriteConfig(kBase);
  const std::string wrongCase = Path("Tolva.cfg");
  const std::string missing = Path("sub/nosuch.cfg");
  struct Case {
    const char* name;
    std::string argument;
  };
  const Case cases[] = {
      {"no such file", missing},
      {"the name in another case", wrongCase},
      {"a directory", dir_},
      {"an empty argument", ""},
  };
  for (const Case& c : cases) {
    // The name must come back unchanged, although values read from the file are put in upper case.
    // For the empty argument nothing stands between the two spaces around it.
    ExpectFailure(c.argument.c_str(), "Cannot open " + c.argument + " from command line!", 2, c.name);
  }
}

TEST_F(ReadSettingsTest, AReadFailureEndsTheFileThenTheRequiredTestFollows) {
  // The open succeeds, the first read fails: the file reads as empty.
  ExpectFailure("/proc/self/mem", "No LOGFILE keyword in the logfile!", 3, "read failure");
}

}  // namespace
