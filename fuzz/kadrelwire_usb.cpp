// kadrelwire's USB path as a caller runs it: one export picked by the input,
// every transaction it makes answered with the input's next reply by a
// simulated USB device through simhid.
#include "kadrelwire_calls.h"
#include "kadrelwire_link.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::run_input(data, size, fuzz::kKadrelwireCalls, fuzz::run_kadrelwire_usb);
}
