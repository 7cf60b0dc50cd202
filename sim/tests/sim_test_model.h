// A small model with a frame format of its own, so that the engine's tests
// do not depend on a controller generation.  A TCP request is report byte,
// opcode, two payload bytes and an XOR check byte; a USB request is a
// 121-byte report.  The answer carries the payload reversed and a running
// count; opcode 0xEE is unknown and answered with an error response.
#pragma once

#include <cstring>
#include <vector>

#include "vantorsim/model.h"

namespace simtest {

constexpr uint8_t kUnknown = 0xEE;
constexpr uint16_t kRefusal = 0x1234;

inline uint8_t xor_check(const uint8_t* data, size_t length) {
  uint8_t check = 0;
  for (size_t i = 0; i < length; ++i) check ^= data[i];
  return check;
}

inline std::vector<uint8_t> tcp_request(uint8_t opcode, uint8_t a = 0x10, uint8_t b = 0x20) {
  std::vector<uint8_t> frame = {1, opcode, a, b};
  frame.push_back(xor_check(frame.data(), frame.size()));
  return frame;
}

// What the model answers to tcp_request(opcode, a, b) as its count-th request.
inline std::vector<uint8_t> tcp_answer(uint8_t opcode, uint8_t a, uint8_t b, uint8_t count) {
  std::vector<uint8_t> frame = {1, opcode, b, a, count};
  frame.push_back(xor_check(frame.data(), frame.size()));
  return frame;
}

inline std::vector<uint8_t> usb_request(uint8_t report_id, uint8_t opcode, uint8_t a = 0x10,
                                        uint8_t b = 0x20) {
  std::vector<uint8_t> report(vantorsim::kUsbReportSize, 0);
  report[0] = report_id;
  report[1] = opcode;
  report[2] = a;
  report[3] = b;
  return report;
}

class TestModel : public vantorsim::Model {
 public:
  size_t tcp_frame_length(const uint8_t*, size_t available, bool*) const override {
    return available >= 5 ? 5 : 0;
  }

  bool decode(vantorsim::Transport transport, const uint8_t* frame, size_t length,
              vantorsim::Request* request, vantorsim::Answer* answer) const override {
    request->transport = transport;
    request->report_id = frame[0];
    request->opcode = frame[1];
    request->payload = frame + 2;
    request->payload_length = 2;
    bool intact = length >= 4 && frame[1] != kUnknown &&
                  (transport == vantorsim::Transport::Usb || xor_check(frame, 4) == frame[4]);
    if (!intact) {
      answer->opcode = frame[1];
      answer->error = kRefusal;
    }
    return intact;
  }

  void handle(const vantorsim::Request& request, vantorsim::Answer* answer) override {
    answer->opcode = request.opcode;
    answer->payload[0] = request.payload[1];
    answer->payload[1] = request.payload[0];
    answer->payload[2] = ++handled;
    answer->payload_length = 3;
  }

  size_t encode(vantorsim::Transport transport, const vantorsim::Request&,
                const vantorsim::Answer& answer, uint8_t* frame) const override {
    size_t payload = answer.error != 0 ? 2 : answer.payload_length;
    frame[0] = 1;
    if (answer.error != 0) {
      frame[1] = '*';
      frame[2] = static_cast<uint8_t>(answer.error >> 8);
      frame[3] = static_cast<uint8_t>(answer.error);
    } else {
      frame[1] = answer.opcode;
      std::memcpy(frame + 2, answer.payload, payload);
    }
    if (transport == vantorsim::Transport::Usb) {
      std::memset(frame + 2 + payload, 0, vantorsim::kUsbReportSize - 2 - payload);
      return vantorsim::kUsbReportSize;
    }
    frame[2 + payload] = xor_check(frame, 2 + payload);
    return 3 + payload;
  }

  uint8_t unknown_opcode() const override { return kUnknown; }

  vantorsim::UsbIdentity usb_identity() const override { return identity; }

  std::string discovery_reply() const override { return reply; }

  uint8_t handled = 0;
  vantorsim::UsbIdentity identity = {0x0483, 0x5A3C, "Maker", "Test Controller", "T0001", "HW-1"};
  std::string reply;
};

}  // namespace simtest
