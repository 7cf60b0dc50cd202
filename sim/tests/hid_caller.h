// A shared library linked against the real hidapi and calling it, as the
// controller libraries are.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Number of devices hid_enumerate lists for the ids.
__attribute__((visibility("default"))) int sim_hid_caller_count(unsigned short vendor_id,
                                                                unsigned short product_id);
// Opens the first device with the ids and sends one report; the first bytes
// of the answer land in answer.  The hid_read_timeout result, or -100 when
// nothing could be opened.
__attribute__((visibility("default"))) int sim_hid_caller_exchange(
    unsigned short vendor_id, unsigned short product_id, const unsigned char* report, size_t length,
    unsigned char* answer, size_t answer_length);

#ifdef __cplusplus
}
#endif
