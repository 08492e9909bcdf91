#pragma once
// The seven text values of the configuration file: the keyword that sets
// each, the field of Settings it fills and how its value is taken from the
// line. The reader and the settings query both go by this table.

#include "program/settings.h"
#include "text/short_text.h"

// How a value is taken from the words after its keyword.
enum class ValueRule {
  FirstWord,        // up to the first space; the rest is ignored
  FirstWordDigits,  // the first word, reduced to its digits
  RestOfLine,       // everything left, inner and trailing spaces included
};

struct TextSetting {
  const char* keyword;  // as the file spells it; a space must follow it there
  ShortText Settings::*field;
  ValueRule rule;
  bool namesFile;  // a path the run opens or creates
};

// In the order the settings query shows them.
inline constexpr TextSetting kTextSettings[] = {
    {"LOGFILE", &Settings::LogFile, ValueRule::FirstWord, true},
    {"OUTPUT", &Settings::OutputFile, ValueRule::FirstWord, true},
    {"LOADMAX", &Settings::LoadCommand, ValueRule::RestOfLine, false},
    {"MODEMSTRING", &Settings::ModemString, ValueRule::RestOfLine, false},
    {"AREACODE", &Settings::AreaCode, ValueRule::FirstWordDigits, false},
    {"USERBBS", &Settings::UserFile, ValueRule::FirstWord, true},
    {"BATCH", &Settings::BatchFile, ValueRule::FirstWord, true},
};
