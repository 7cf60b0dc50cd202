// The controller's own status codes, named as in the shared catalogue so the
// model refuses requests with exactly the codes the libraries expect.
#pragma once

#include <cstdint>

namespace vantorsim::gen2 {

enum Status : uint16_t {
#define TKCMDSET_STATUS(name, code, text) name = code,
#include "tkcmdset_status.def"
#undef TKCMDSET_STATUS
  OK = 0
};

// The state file stands for the EEPROM's cells: a change that could not be
// kept there is a write the EEPROM did not finish.
inline uint16_t persisted(bool kept) { return kept ? OK : TKEEPROM_WRITE_TIMEOUT_ERR; }

}  // namespace vantorsim::gen2
