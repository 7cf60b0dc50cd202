/*
 * Supplies the simulated side of a test: controllers, their factory EEPROM contents and the
 * request frames they take. The generation picks the model and the frame layout, so a frame must
 * be built for the same generation as the controller it is sent to. A frame from request_frame can
 * go straight to exchange, which reports whether an answer came but drops its bytes.
 */
#include "sim_models.h"

#include "common/bytes.h"
#include "common/crc.h"
#include "gen2/state.h"
#include "vantorsim/gen1_model.h"
#include "vantorsim/gen2_model.h"

namespace fuzz {

std::unique_ptr<vantorsim::Controller> make_controller(Generation generation,
                                                       const std::string& state_file) {
  if (generation == Generation::First) {
    vantorsim::Gen1Options options;
    options.state_file = state_file;
    return std::make_unique<vantorsim::Controller>(vantorsim::make_gen1_model(options));
  }
  vantorsim::Gen2Options options;
  options.state_file = state_file;
  return std::make_unique<vantorsim::Controller>(vantorsim::make_gen2_model(options));
}

Bytes factory_image(Generation generation) {
  if (generation == Generation::First) {
    return vantorsim::make_gen1_model()->eeprom_read(0, vantorsim::kGen1EepromSize);
  }
  return vantorsim::make_gen2_model()->eeprom_read(0, vantorsim::kGen2EepromSize);
}

// Second generation: report byte, opcode, the command's fixed payload, CRC-8.
// First generation: sync, opcode, count, sequence 1, arguments, CRC-16.
Bytes request_frame(Generation generation, uint8_t opcode,
                    std::initializer_list<uint8_t> arguments) {
  Bytes frame;
  if (generation == Generation::First) {
    frame = {0xC5, opcode, static_cast<uint8_t>(arguments.size()), 1};
    frame.insert(frame.end(), arguments);
    // The check covers the four header bytes and the arguments, so it is taken before its own
    // bytes are appended, high byte first. Two arguments give 4 + 2 + 2 = 8 bytes.
    uint16_t check = common::crc16_arc(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(check >> 8));
    frame.push_back(static_cast<uint8_t>(check));
    return frame;
  }
  frame = {0, opcode};
  frame.insert(frame.end(), arguments);
  const vantorsim::gen2::Command* command = vantorsim::gen2::find_command(opcode);
  // An opcode without a table entry gets no padding, so unknown commands can still be framed. With
  // a 4-byte payload and one argument, length is 6 and the 3-byte frame gains three zeros before
  // the CRC. Arguments longer than the payload are kept whole.
  size_t length = 2 + (command != nullptr ? command->request.bytes() : 0);
  if (frame.size() < length) frame.resize(length, 0);
  frame.push_back(common::crc8(frame.data(), frame.size()));
  return frame;
}

bool exchange(vantorsim::Controller& controller, vantorsim::Transport transport,
              const uint8_t* frame, size_t length) {
  auto reply = std::make_unique<vantorsim::Reply>();
  controller.exchange(transport, frame, length, reply.get());
  return reply->action == vantorsim::ReplyAction::Send;
}

}  // namespace fuzz
