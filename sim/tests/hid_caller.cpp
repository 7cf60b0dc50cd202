/*
 * Makes plain hidapi calls from inside a library of its own, so that a test can see which
 * implementation they reach.
 */
#include "hid_caller.h"

#include <hidapi.h>

extern "C" int sim_hid_caller_count(unsigned short vendor_id, unsigned short product_id) {
  hid_device_info* list = hid_enumerate(vendor_id, product_id);
  int count = 0;
  for (hid_device_info* info = list; info != nullptr; info = info->next) ++count;
  hid_free_enumeration(list);
  return count;
}

extern "C" int sim_hid_caller_exchange(unsigned short vendor_id, unsigned short product_id,
                                       const unsigned char* report, size_t length,
                                       unsigned char* answer, size_t answer_length) {
  hid_device* dev = hid_open(vendor_id, product_id, nullptr);
  if (dev == nullptr) return -100;
  int result = hid_write(dev, report, length);
  // A failed write skips the read and its negative result is returned; the device is closed either
  // way.
  if (result >= 0) result = hid_read_timeout(dev, answer, answer_length, 1000);
  hid_close(dev);
  return result;
}
