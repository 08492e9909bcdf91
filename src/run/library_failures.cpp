// What the C++ library does when it cannot go on, for the executable, whose
// code is compiled without exceptions: it throws and catches none, so anything
// the library would throw can only end the run. Ending it here keeps the
// library's exception support out of the executable: its unwinder, its
// demangler, and the memory pool it reserves in every process before main,
// often the only allocation a run makes (it costs the allocator's set-up).
//
// Each ends the run as an exception that nothing catches does: the runtime's
// message on standard error, then abort(), whose SIGABRT the run's fault
// handling meets as before (the messages are the library's untranslated: the
// program sets no locale). The throwing helpers are weak: a library version
// that also needs one missing here brings in its own set, which takes over
// with the same outcome.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

[[noreturn]] void EndAsUncaught(const char* type, const char* what) {
  std::fputs("terminate called after throwing an instance of '", stderr);
  std::fputs(type, stderr);
  std::fputs("'\n", stderr);
  std::fputs("  what():  ", stderr);
  std::fputs(what, stderr);
  std::fputs("\n", stderr);
  std::abort();
}

}  // namespace

// The program sets no new-handler, so a failed allocation ends the run at once.
void* operator new(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) EndAsUncaught("std::bad_alloc", "std::bad_alloc");
  return memory;
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace std {

__attribute__((weak)) void __throw_bad_alloc() { EndAsUncaught("std::bad_alloc", "std::bad_alloc"); }

__attribute__((weak)) void __throw_bad_array_new_length() {
  EndAsUncaught("std::bad_array_new_length", "std::bad_array_new_length");
}

__attribute__((weak)) void __throw_logic_error(const char* what) { EndAsUncaught("std::logic_error", what); }

__attribute__((weak)) void __throw_invalid_argument(const char* what) { EndAsUncaught("std::invalid_argument", what); }

__attribute__((weak)) void __throw_length_error(const char* what) { EndAsUncaught("std::length_error", what); }

__attribute__((weak)) void __throw_out_of_range(const char* what) { EndAsUncaught("std::out_of_range", what); }

// The message as the library makes it: the format (%s, %zu and %% only) with
// room for 512 more bytes.
__attribute__((weak)) void __throw_out_of_range_fmt(const char* format, ...) {
  char what[1024];
  const std::size_t room = std::strlen(format) + 512;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(what, room < sizeof what ? room : sizeof what, format, arguments);
  va_end(arguments);
  EndAsUncaught("std::out_of_range", what);
}

}  // namespace std
