// linkwerk's TCP path as a caller runs it: one export picked by the input,
// every transaction it makes answered with the input's next reply through a
// socket pair.
#include "linkwerk_calls.h"
#include "linkwerk_link.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::run_input(data, size, fuzz::kLinkwerkCalls, fuzz::run_linkwerk_tcp);
}
