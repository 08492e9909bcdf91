// tolva-make-userfile: writes a BBS user file of 240-byte records from a
// readable table, for the demo BBS, for tests and for the benchmark.
//
//   tolva-make-userfile [--filler COUNT] TABLE USERFILE
//   tolva-make-userfile --help | --version
//
// TABLE holds one user a line, five fields separated by "|":
//   Name | Location | Alias | Phone | Password
// Blank lines and lines starting with "#" are skipped; spaces and TABs around
// a field are dropped. Within a field: \| a bar, \\ a backslash, \s a space
// (kept at either end), \t a TAB, \r a CR, \0 a NUL, \xHH any byte. Fields
// are padded with NUL bytes; a field as long as its record field gets none
// (Name 31 bytes, Location 25, Alias 21, Phone 15, Password 16). The bytes no
// field covers are 0.
//
// --filler COUNT writes COUNT records in front of the table's, numbered
// "Filler User 0000000" on, with the phone numbers (000)000-0000 upwards,
// which no caller has.
//
// --help and --version, only as the first argument and exactly so, answer on
// standard output and do nothing else.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "files/user_record_layout.h"
#include "run/version.h"

namespace {

constexpr std::size_t kRecordBytes = kUserRecordBytes;
constexpr std::size_t kFieldCount = sizeof kUserFields / sizeof kUserFields[0];

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits a table line into its fields, undoing the escapes; given tells how
// many the line held. False, with a reason, when the line is malformed.
bool SplitFields(const std::string& line, std::vector<std::string>& fields, std::size_t& given, std::string& problem) {
  fields.assign(1, "");
  // Blanks are dropped around a field, but not when they come from an escape.
  std::string pendingBlanks;
  bool fieldStarted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '|') {
      fields.emplace_back();
      pendingBlanks.clear();
      fieldStarted = false;
      continue;
    }
    if (IsBlank(c)) {
      if (fieldStarted) pendingBlanks += c;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= line.size()) {
        problem = "a backslash at the end of the line";
        return false;
      }
      const char code = line[++i];
      switch (code) {
        case '|':
        case '\\':
          c = code;
          break;
        case 's':
          c = ' ';
          break;
        case 't':
          c = '\t';
          break;
        case 'r':
          c = '\r';
          break;
        case '0':
          c = '\0';
          break;
        case 'x': {
          const int high = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
          const int low = i + 2 < line.size() ? HexValue(line[i + 2]) : -1;
          if (high < 0 || low < 0) {
            problem = "\\x needs two hex digits";
            return false;
          }
          c = static_cast<char>(high * 16 + low);
          i += 2;
          break;
        }
        default:
          problem = std::string("unknown escape \\") + code;
          return false;
      }
    }
    fields.back() += pendingBlanks;
    pendingBlanks.clear();
    fields.back() += c;
    fieldStarted = true;
  }
  if (fields.size() > kFieldCount) {
    problem = "more than five fields (write \\| for a bar inside a field)";
    return false;
  }
  given = fields.size();
  fields.resize(kFieldCount);
  return true;
}

bool MakeRecord(const std::vector<std::string>& fields, std::string& record, std::string& problem) {
  record.assign(kRecordBytes, '\0');
  for (std::size_t f = 0; f < kFieldCount; ++f) {
    const UserRecordField& place = kUserFields[f];
    if (fields[f].size() > static_cast<std::size_t>(place.length)) {
      problem = std::string(place.name) + " is longer than " + std::to_string(place.length) + " bytes";
      return false;
    }
    record.replace(static_cast<std::size_t>(place.offset), fields[f].size(), fields[f]);
  }
  return true;
}

std::string FillerRecord(long number) {
  char name[32], phone[16];
  std::snprintf(name, sizeof name, "Filler User %07ld", number);
  std::snprintf(phone, sizeof phone, "(000)%03ld-%04ld", (number / 10000) % 1000, number % 10000);
  std::string record;
  std::string problem;
  MakeRecord({name, "Nowhere", "", phone, ""}, record, problem);
  return record;
}

int Usage() {
  std::cerr << "usage: tolva-make-userfile [--filler COUNT] TABLE USERFILE\n";
  return 2;
}

constexpr char kHelp[] =
    "Usage: tolva-make-userfile [--filler COUNT] TABLE USERFILE\n"
    "  or:  tolva-make-userfile --help | --version\n"
    "Write USERFILE, a BBS user file of 240-byte records as tolva reads it, from\n"
    "TABLE, a text file of one user a line:\n"
    "  Name | Location | Alias | Phone | Password\n"
    "Blank lines and lines starting with # are skipped. Within a field: \\| a bar,\n"
    "\\\\ a backslash, \\s a space, \\t a TAB, \\r a CR, \\0 a NUL, \\xHH any byte.\n"
    "\n"
    "  --filler COUNT  write COUNT records that no caller matches in front of the\n"
    "                  table's\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Exit status: 0 written; 1 TABLE cannot be read, a line of it is malformed or\n"
    "USERFILE cannot be written; 2 a wrong command line.\n"
    "Full documentation: man tolva-make-userfile\n";

// Answers --help or --version on standard output; 1 when that fails.
int Answer(const std::string& text) {
  std::cout << text << std::flush;
  if (std::cout) return 0;
  std::cerr << "tolva-make-userfile: write error on standard output\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) return Answer(kHelp);
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    return Answer(std::string("tolva-make-userfile (tolva) ") + kTolvaVersion + "\n" + kTolvaLicence);
  }
  long fillerCount = 0;
  int next = 1;
  if (next < argc && std::strcmp(argv[next], "--filler") == 0) {
    if (next + 1 >= argc) return Usage();
    char* end = nullptr;
    fillerCount = std::strtol(argv[next + 1], &end, 10);
    if (*argv[next + 1] == '\0' || *end != '\0' || fillerCount < 0) return Usage();
    next += 2;
  }
  if (argc - next != 2) return Usage();
  const char* tablePath = argv[next];
  const char* userFilePath = argv[next + 1];

  std::ifstream table(tablePath, std::ios::binary);
  if (!table) {
    std::cerr << "tolva-make-userfile: cannot read " << tablePath << "\n";
    return 1;
  }
  std::string records;
  long tableCount = 0;
  long shortLines = 0;
  std::string line;
  for (long lineNumber = 1; std::getline(table, line); ++lineNumber) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;
    std::vector<std::string> fields;
    std::size_t given = 0;
    std::string record, problem;
    if (!SplitFields(line, fields, given, problem) || !MakeRecord(fields, record, problem)) {
      std::cerr << tablePath << ":" << lineNumber << ": " << problem << "\n";
      return 1;
    }
    // Taken as it stands, but named: a caller whose Phone went missing is
    // never matched.
    if (given < kFieldCount) {
      std::cerr << tablePath << ":" << lineNumber << ": " << given << (given == 1 ? " field of " : " fields of ")
                << kFieldCount << "; the missing ones are empty\n";
      ++shortLines;
    }
    records += record;
    ++tableCount;
  }

  std::ofstream out(userFilePath, std::ios::binary | std::ios::trunc);
  for (long k = 0; k < fillerCount && out; ++k) out << FillerRecord(k);
  out << records;
  out.close();
  if (!out) {
    std::cerr << "tolva-make-userfile: cannot write " << userFilePath << "\n";
    return 1;
  }
  const long written = fillerCount + tableCount;
  std::cout << "Wrote " << written << (written == 1 ? " record (" : " records (") << written * kUserRecordBytes
            << " bytes) to " << userFilePath;
  if (shortLines > 0) std::cout << ", " << shortLines << (shortLines == 1 ? " line" : " lines") << " short of fields";
  std::cout << "\n";
  return 0;
}
