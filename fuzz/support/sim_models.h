// Simulated controllers of either generation for the simulator targets and
// the seed writer, and request frames built the way the libraries build them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "peer_script.h"
#include "vantorsim/controller.h"

namespace fuzz {

enum class Generation : uint8_t { Second = 0, First = 1 };

// A controller with the factory state, or with its EEPROM image kept in
// state_file when that is not empty.
std::unique_ptr<vantorsim::Controller> make_controller(Generation generation,
                                                       const std::string& state_file = "");

// The whole EEPROM image of a factory-new controller.
Bytes factory_image(Generation generation);

// A TCP request frame for opcode: the arguments given, zeros up to the
// length the command has, the check bytes.
Bytes request_frame(Generation generation, uint8_t opcode,
                    std::initializer_list<uint8_t> arguments);

// Hands frame to the controller as a face does; returns whether it answered.
bool exchange(vantorsim::Controller& controller, vantorsim::Transport transport,
              const uint8_t* frame, size_t length);

}  // namespace fuzz
