// The first-generation controller's side of its protocol: frame layout,
// opcodes and its own status codes.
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
constexpr size_t kRequestHeader = 4;   // sync, opcode, n, sequence
constexpr size_t kCheckSize = 2;
constexpr size_t kMaxArguments = 112;
constexpr size_t kResponseFrame = 120;
constexpr size_t kResponseHeader = 6;  // sync, sequence, opcode, status, m
constexpr size_t kMaxResults = kResponseFrame - kResponseHeader - kCheckSize;
constexpr uint8_t kReportId = 1;
constexpr uint8_t kRejectOpcode = 0xFF;
// Not a command: what the "unknown opcode" fault answers with.
constexpr uint8_t kUnusedOpcode = 0x7F;

enum Opcode : uint8_t {
  kStatus = 0x01,
  kFirmwareVersion = 0x02,
  kHardwareVersion = 0x03,
  kSerialNumber = 0x04,
  kRunDiagnostics = 0x05,
  kSpecial = 0x06,
  kGetVolts = 0x07,
  kTrigger = 0x08,
  kReadEeprom = 0x10,
  kWriteEeprom = 0x11,
  kGetPulse = 0x20,
  kSetPulse = 0x21,
  kGetRepeat = 0x22,
  kSetRepeat = 0x23,
  kGetTriggerMap = 0x24,
  kSetTriggerMap = 0x25,
  kGetLightHead = 0x26,
  kGetIp = 0x30,
  kSetIp = 0x31,
  kGetMac = 0x32,
  kCalcLedTemp = 0x40,
  kCalcMaxCurrent = 0x41,
  kCalcMaxWidth = 0x42,
  kCalcMaxFreq = 0x43,
  kCalcSupplyVoltage = 0x44,
};

// Special functions.
constexpr uint16_t kHeadNumber = 81;
constexpr uint16_t kMeasureCurrent = 96;
constexpr uint16_t kUserData = 112;
constexpr uint16_t kRunMode = 113;
constexpr uint16_t kContinuous = 114;
constexpr uint16_t kInternalTrigger = 2326;

}  // namespace vantorsim::gen1
