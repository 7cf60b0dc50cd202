// The opcodes the library's exports send, named after what they do.
#pragma once

#include <cstdint>

namespace linkwerk::op {

constexpr uint8_t kEcho = 0x00;
constexpr uint8_t kFirmwareVersion = 0x01;
constexpr uint8_t kStatus = 0x02;
constexpr uint8_t kRunDiagnostics = 0x03;
constexpr uint8_t kSpecial = 0x05;
constexpr uint8_t kSetAnalogOut = 0x20;
constexpr uint8_t kGetAnalogOut = 0x21;
constexpr uint8_t kGetAnalogIn = 0x24;
constexpr uint8_t kGetVolts = 0x25;
constexpr uint8_t kSetDigitalOut = 0x40;
constexpr uint8_t kGetDigitalOut = 0x41;
constexpr uint8_t kGetDigitalIn = 0x42;
constexpr uint8_t kWriteMemory = 0x50;
constexpr uint8_t kReadMemory = 0x51;
constexpr uint8_t kWriteMemoryBlock = 0x52;
constexpr uint8_t kReadMemoryBlock = 0x53;
constexpr uint8_t kWriteEepromBlock = 0x54;
constexpr uint8_t kReadEepromBlock = 0x55;
constexpr uint8_t kExecute = 0x56;
constexpr uint8_t kSetTriggerMap = 0x82;
constexpr uint8_t kGetTriggerMap = 0x83;
constexpr uint8_t kSetHvSupply = 0x84;
constexpr uint8_t kGetHvSupply = 0x85;
constexpr uint8_t kTrigger = 0x88;
constexpr uint8_t kSetPulseOut = 0x89;
constexpr uint8_t kGetPulseOut = 0x8A;
constexpr uint8_t kSetGateMap = 0x8B;
constexpr uint8_t kSetUnitAddress = 0x95;
constexpr uint8_t kGetUnitAddress = 0x96;
constexpr uint8_t kSetDestinationAddress = 0x97;
constexpr uint8_t kGetDestinationAddress = 0x98;
constexpr uint8_t kSystemInfo = 0x99;
constexpr uint8_t kErrorQueue = 0x9A;
constexpr uint8_t kSetPulse = 0xA0;
constexpr uint8_t kGetPulse = 0xA1;
constexpr uint8_t kCalcLedTemp = 0xA2;
constexpr uint8_t kCalcMaxWidth = 0xA3;
constexpr uint8_t kCalcMaxCurrent = 0xA4;
constexpr uint8_t kCalcMaxFreq = 0xA5;
constexpr uint8_t kCalcSupplyVoltage = 0xA6;
constexpr uint8_t kGetIp = 0xA7;
constexpr uint8_t kGetMac = 0xA8;
constexpr uint8_t kSetIp = 0xA9;
constexpr uint8_t kSetMac = 0xAA;
constexpr uint8_t kSetRepeat = 0xAB;
constexpr uint8_t kGetRepeat = 0xAC;
constexpr uint8_t kSetPulseConfig = 0xAD;
constexpr uint8_t kGetPulseConfig = 0xAE;
constexpr uint8_t kSavePulseConfig = 0xAF;
constexpr uint8_t kRestoreDefaultConfig = 0xB1;

}  // namespace linkwerk::op
