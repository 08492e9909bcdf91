// The global allocation functions, replaced for a program linked without
// exceptions (tolva_link_program's WITHOUT_EXCEPTIONS): its code throws and
// catches none, so an allocation that fails can only end the run. Ending it
// here, as a std::bad_alloc that nothing catches would (the runtime's message
// on standard error, then abort(), whose SIGABRT the run's fault handling
// meets as before), keeps the library's own operator new, which throws, out
// of the executable.
//
// Only these replaceable functions are defined here, never the library's
// own internals. Its other ways of failing (a string or container grown past
// its limit, a position out of range), which the file layer's paths and the
// node program's texts can reach, end the run through the library's own
// support: std::terminate, then abort(). That support is linked in, at the
// cost bench/whole-run shows.

#include <cstdio>
#include <cstdlib>
#include <new>

// The program sets no new-handler, so a failed allocation ends the run at once.
void* operator new(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) {
    std::fputs("terminate called after throwing an instance of 'std::bad_alloc'\n  what():  std::bad_alloc\n", stderr);
    std::abort();
  }
  return memory;
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
