// The calls a library target picks from with an input's selector byte: the
// exports a caller runs whose answers the library decodes, with buffers of
// exactly their documented sizes so an overrun shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "peer_script.h"

namespace fuzz {

struct Call {
  const char* name;
  uint16_t (*run)(uint8_t port);
};

// Runs the call an input's selector picks with run, its requests answered
// by the input's replies.
template <size_t N>
int run_input(const uint8_t* data, size_t size, const Call (&calls)[N],
              uint16_t (*run)(const Call&, Responder&)) {
  const PeerScript script = parse_script(data, size);
  ScriptResponder responder(script);
  run(calls[script.selector % N], responder);
  return 0;
}

}  // namespace fuzz
