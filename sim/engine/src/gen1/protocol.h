// The first-generation controller's side of its protocol: frame layout,
// special functions and its own status codes; its opcodes are in the
// opcode table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorsim::gen1 {

// The controller's statuses, named as in the first-generation library's
// catalogue so the model refuses requests with exactly the codes it knows.
enum Status : uint16_t {
#define KDX8_STATUS(name, code, text) name = code,
#include "kdx8_status.def"
#undef KDX8_STATUS
  OK = 0
};

constexpr uint8_t kRequestSync = 0xC5;
constexpr uint8_t kResponseSync = 0x5C;
constexpr size_t kRequestHeader = 4;  // sync, opcode, n, sequence
constexpr size_t kCheckSize = 2;
constexpr size_t kMaxArguments = 112;
constexpr size_t kResponseFrame = 120;
constexpr size_t kResponseHeader = 6;  // sync, sequence, opcode, status, m
constexpr size_t kMaxResults = kResponseFrame - kResponseHeader - kCheckSize;
constexpr uint8_t kReportId = 1;
constexpr uint8_t kRejectOpcode = 0xFF;
// Not a command: what the "unknown opcode" fault answers with.
constexpr uint8_t kUnusedOpcode = 0x7F;

// Special functions.
constexpr uint16_t kHeadNumber = 81;
constexpr uint16_t kMeasureCurrent = 96;
constexpr uint16_t kUserData = 112;
constexpr uint16_t kRunMode = 113;
constexpr uint16_t kContinuous = 114;
constexpr uint16_t kInternalTrigger = 2326;

}  // namespace vantorsim::gen1
