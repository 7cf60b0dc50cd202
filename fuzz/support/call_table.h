// The calls a library target picks from with an input's selector byte: the
// exports a caller runs whose answers the library decodes, with buffers of
// exactly their documented sizes so an overrun shows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

struct Call {
  const char* name;
  uint16_t (*run)(uint8_t port);
};

template <size_t N>
const Call& pick(const Call (&calls)[N], uint8_t selector) {
  return calls[selector % N];
}

}  // namespace fuzz
