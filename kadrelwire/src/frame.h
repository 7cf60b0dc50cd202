// The first-generation frames, the same bytes on TCP and inside a USB report.
//
// request:  C5 | opcode | n | sequence | n argument bytes | CRC-16 (BE)
// response: 5C | sequence | opcode | status (BE16) | m | m result bytes |
//           zeros up to byte 117 | CRC-16 (BE) at 118, always 120 bytes
//
// The CRC-16/ARC covers every byte before it.  A response has a fixed size
// so that the controller can answer a frame it could not read, whose length
// it does not know, with a whole frame the reader can still find the end of.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kadrelwire {

constexpr uint8_t kRequestSync = 0xC5;
constexpr uint8_t kResponseSync = 0x5C;

constexpr size_t kRequestHeader = 4;
constexpr size_t kCheckSize = 2;
constexpr size_t kMaxArguments = 112;
constexpr size_t kMaxRequestFrame = kRequestHeader + kMaxArguments + kCheckSize;

constexpr size_t kResponseFrame = 120;
constexpr size_t kResponseHeader = 6;
constexpr size_t kMaxResults = kResponseFrame - kResponseHeader - kCheckSize;

// A rejection of an unreadable frame carries these instead of an echo; no
// request uses sequence 0, so a rejection is never mistaken for an answer
// to a later request's sequence.
constexpr uint8_t kRejectSequence = 0;
constexpr uint8_t kRejectOpcode = 0xFF;

enum class Opcode : uint8_t {
#define KADRELWIRE_COMMAND(name, code, arguments, results, fit) name = code,
#include "command_table.def"
#undef KADRELWIRE_COMMAND
};

// EEPROM chunks: a read's data fills a response, a write's data shares the
// request with the address (2 bytes) and the count (1 byte).
constexpr size_t kReadChunk = kMaxResults;
constexpr size_t kWriteChunk = kMaxArguments - 3;

// Completes a request whose arguments the caller wrote at frame + 4; returns
// the frame's length.  frame holds kMaxRequestFrame bytes.
size_t seal_request(uint8_t* frame, Opcode opcode, uint8_t sequence, size_t argument_length);

struct Response {
  uint8_t sequence = 0;
  uint8_t opcode = 0;
  uint16_t status = 0;
  const uint8_t* results = nullptr;
  size_t result_length = 0;
};

enum class ResponseCheck { Ok, BadCheck, Malformed };

// Checks a kResponseFrame-byte frame and splits it.
ResponseCheck parse_response(const uint8_t* frame, Response* response);

}  // namespace kadrelwire
