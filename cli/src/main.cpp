#include "output.h"
#include "run.h"

namespace {

// Runs before any library's initialisers: they open files at load, and a
// closed standard stream must not hand its number to one of them.
void guard_before_libraries(int, char**, char**) { vantorctl::guard_standard_streams(); }

__attribute__((section(".preinit_array"),
               used)) void (*const kGuard)(int, char**, char**) = guard_before_libraries;

}  // namespace

int main(int argc, char** argv) { return vantorctl::run(argc, argv); }
