// Drives a Gen2Model the way a transport face does: frame a request, let
// the model decode, handle and encode it, and split the answer again.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/bytes.h"
#include "common/crc.h"
#include "vantorsim/gen2_model.h"

namespace gen2test {

struct Reply {
  std::vector<uint8_t> frame;    // as sent
  uint16_t status = 0;           // nonzero: an error response
  std::vector<uint8_t> payload;  // after the opcode, check byte excluded
};

inline std::vector<uint8_t> tcp_request(uint8_t opcode, std::vector<uint8_t> payload) {
  std::vector<uint8_t> frame(payload.size() + 2);
  frame[0] = 1;
  frame[1] = opcode;
  std::copy(payload.begin(), payload.end(), frame.begin() + 2);
  frame.push_back(common::crc8(frame.data(), frame.size()));
  return frame;
}

inline std::vector<uint8_t> usb_request(uint8_t opcode, std::vector<uint8_t> payload) {
  std::vector<uint8_t> frame(vantorsim::kUsbReportSize, 0);
  frame[0] = payload.size() + 2 > 20 ? 2 : 1;
  frame[1] = opcode;
  std::copy(payload.begin(), payload.end(), frame.begin() + 2);
  return frame;
}

inline Reply answer_frame(vantorsim::Model& model, vantorsim::Transport transport,
                          const std::vector<uint8_t>& frame) {
  vantorsim::Request request;
  vantorsim::Answer answer;
  if (model.decode(transport, frame.data(), frame.size(), &request, &answer)) {
    model.handle(request, &answer);
  }
  Reply reply;
  reply.frame.resize(vantorsim::kMaxFrame);
  reply.frame.resize(model.encode(transport, request, answer, reply.frame.data()));
  if (reply.frame.size() < 2) return reply;
  size_t end = transport == vantorsim::Transport::Tcp ? reply.frame.size() - 1 : reply.frame.size();
  if (reply.frame[1] == '*') reply.status = common::load_be16(&reply.frame[2]);
  reply.payload.assign(reply.frame.begin() + 2, reply.frame.begin() + static_cast<long>(end));
  return reply;
}

// One command over TCP with its check byte verified.
inline Reply tcp(vantorsim::Model& model, uint8_t opcode, std::vector<uint8_t> payload = {}) {
  Reply reply = answer_frame(model, vantorsim::Transport::Tcp, tcp_request(opcode, payload));
  EXPECT_EQ(reply.frame.back(), common::crc8(reply.frame.data(), reply.frame.size() - 1));
  return reply;
}

inline Reply usb(vantorsim::Model& model, uint8_t opcode, std::vector<uint8_t> payload = {}) {
  return answer_frame(model, vantorsim::Transport::Usb, usb_request(opcode, payload));
}

// Payload builders for the big-endian fields of requests.
class Bytes {
 public:
  Bytes& u8(uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  Bytes& be16(uint16_t v) { return u8(static_cast<uint8_t>(v >> 8)).u8(static_cast<uint8_t>(v)); }
  Bytes& be32(uint32_t v) {
    return be16(static_cast<uint16_t>(v >> 16)).be16(static_cast<uint16_t>(v));
  }
  Bytes& f32(float v) { return be32(common::float_bits(v)); }
  Bytes& fill(size_t n, uint8_t v = 0) {
    data_.insert(data_.end(), n, v);
    return *this;
  }
  operator std::vector<uint8_t>() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

inline uint32_t be32_at(const std::vector<uint8_t>& p, size_t offset) {
  p.at(offset + 3);  // throws rather than read past a short payload
  return common::load_be32(p.data() + offset);
}
inline float f32_at(const std::vector<uint8_t>& p, size_t offset) {
  return common::bits_float(be32_at(p, offset));
}

}  // namespace gen2test
