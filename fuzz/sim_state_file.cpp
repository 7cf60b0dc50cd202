// The simulator's state-file reader and what its models make of the image
// they load: the input becomes the file, a controller starts from it and
// answers the requests that read its stored configuration back.  The first
// byte picks the generation (bit 0) and whether the file keeps the input's
// length (bit 1) or is cut or padded to the image's size, so that small
// inputs still reach the models.
#include <stdexcept>
#include <vector>

#include "fuzz_environment.h"
#include "sim_models.h"
#include "vantorsim/gen1_model.h"
#include "vantorsim/gen2_model.h"

namespace {

using fuzz::Bytes;
using fuzz::Generation;

// Reads only: a change would rewrite the file on every input.
std::vector<Bytes> second_generation_reads() {
  auto frame = [](uint8_t opcode, std::initializer_list<uint8_t> arguments) {
    return fuzz::request_frame(Generation::Second, opcode, arguments);
  };
  // clang-format off
  return {frame(0x01, {}),          frame(0x02, {}),          frame(0x99, {}),
          frame(0xB1, {1}),         frame(0xAE, {1}),         frame(0xB1, {2}),
          frame(0xAE, {2}),         frame(0xA1, {1}),         frame(0xAC, {2}),
          frame(0xA7, {}),          frame(0xA8, {}),          frame(0x96, {}),
          frame(0x98, {}),          frame(0x05, {0, 81}),     frame(0xA2, {1, 0, 0, 0, 100}),
          frame(0xA3, {2}),         frame(0xA4, {1, 0, 0, 0, 100}),
          frame(0x55, {0, 0, 0, 0, 0, 110})};
  // clang-format on
}

std::vector<Bytes> first_generation_reads() {
  auto frame = [](uint8_t opcode, std::initializer_list<uint8_t> arguments) {
    return fuzz::request_frame(Generation::First, opcode, arguments);
  };
  // clang-format off
  return {frame(0x01, {}),  frame(0x02, {}),  frame(0x03, {}),  frame(0x04, {}),
          frame(0x20, {1}), frame(0x22, {2}), frame(0x24, {1}), frame(0x26, {}),
          frame(0x30, {}),  frame(0x32, {}),  frame(0x06, {0, 81, 0, 0, 0, 0}),
          frame(0x41, {1, 0, 0, 0, 100}),   frame(0x10, {2, 0, 112})};
  // clang-format on
}

size_t image_size(Generation generation) {
  return generation == Generation::First ? vantorsim::kGen1EepromSize : vantorsim::kGen2EepromSize;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<Bytes> kReads[] = {second_generation_reads(), first_generation_reads()};
  if (size == 0) return 0;
  auto generation = static_cast<Generation>(data[0] & 1);
  const bool keep_length = (data[0] & 2) != 0;
  Bytes image(data + 1, data + size);
  if (!keep_length) image.resize(image_size(generation), 0);
  const std::string path = fuzz::write_private_file("state", image.data(), image.size());

  std::unique_ptr<vantorsim::Controller> controller;
  try {
    controller = fuzz::make_controller(generation, path);
  } catch (const std::exception&) {
    return 0;  // a file the simulator refuses to start from
  }
  for (const Bytes& request : kReads[static_cast<size_t>(generation)]) {
    fuzz::exchange(*controller, vantorsim::Transport::Tcp, request.data(), request.size());
  }
  return 0;
}
