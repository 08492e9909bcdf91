#pragma once
// What a fuzz target does when a property it checks does not hold.

#include <string>
#include <string_view>

// Prints the broken property with its details and aborts, which libFuzzer
// records as a finding together with the input that showed it.
[[noreturn]] void Finding(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The bytes in double quotes, every byte outside printable ASCII as \xHH.
std::string Quoted(std::string_view bytes);
