// EEPROM block transfers and the network identity.
#include <algorithm>
#include <cstring>

#include "command.h"
#include "kdx8.h"

using namespace kadrelwire;

namespace {

constexpr uint32_t kEepromSpace = 0x10000;

// Testing address first keeps the subtraction from wrapping below zero. From 0xFFF0, a length of
// 16 reaches the last byte and passes, while 17 is refused.
bool range_usable(uint32_t address, uint16_t length) {
  return address < kEepromSpace && length <= kEepromSpace - address;
}

uint16_t read_chunk(uint8_t port, uint16_t address, uint8_t* data, uint8_t count) {
  Command command(port, Opcode::ReadEeprom);
  command.payload().be16(address).u8(count);
  // count is sent in the request and also given as the expected result length, so an answer of
  // another length fails before the copy and the copy can't take bytes the controller didn't send.
  uint16_t status = command.run(count, kStandardTimeoutMs);
  if (status == KDX8_OK) std::memcpy(data, command.answer_bytes(), count);
  return status;
}

uint16_t write_chunk(uint8_t port, uint16_t address, const uint8_t* data, uint8_t count) {
  Command command(port, Opcode::WriteEeprom);
  // Address and count use 3 of the 112 argument bytes, which is why a chunk carries at most 109
  // data bytes.
  command.payload().be16(address).u8(count).bytes(data, count);
  return command.run(kStandardTimeoutMs);
}

// Moves length bytes in chunks of at most chunk bytes; the first failing
// chunk ends the transfer and the chunks before it stay moved.
template <typename Byte, typename MoveChunk>
uint16_t in_chunks(uint32_t address, Byte* buffer, uint16_t length, size_t chunk,
                   MoveChunk move_chunk) {
  // An empty transfer succeeds before the other checks, even with a null buffer or an address out
  // of range, and sends nothing.
  if (length == 0) return KDX8_OK;
  if (buffer == nullptr || !range_usable(address, length)) return KDX8_INVALID_ARGUMENT_ERR;
  for (size_t done = 0; done < length;) {
    // Both chunk sizes fit in a uint8_t. A 250-byte read goes as 112, 112 and 26 bytes; a write of
    // that length goes as 109, 109 and 32.
    auto count = static_cast<uint8_t>(std::min<size_t>(length - done, chunk));
    // The range check above keeps address + done below 0x10000, so the narrowing to 16 bits loses
    // nothing.
    uint16_t status = move_chunk(static_cast<uint16_t>(address + done), buffer + done, count);
    if (status != KDX8_OK) return status;
    done += count;
  }
  return KDX8_OK;
}

}  // namespace

extern "C" {

// Each chunk is a separate transaction, so a block over 112 bytes is not one snapshot, and after
// an error the buffer may be partly filled.
KDX8_API uint16_t kdx8_read_eemem_block(uint8_t port, uint32_t address, uint8_t* buffer,
                                        uint16_t length) {
  return in_chunks(address, buffer, length, kReadChunk,
                   [port](uint16_t at, uint8_t* data, uint8_t count) {
                     return read_chunk(port, at, data, count);
                   });
}

KDX8_API uint16_t kdx8_write_eemem_block(uint8_t port, uint32_t address, const uint8_t* buffer,
                                         uint16_t length) {
  return in_chunks(address, buffer, length, kWriteChunk,
                   [port](uint16_t at, const uint8_t* data, uint8_t count) {
                     return write_chunk(port, at, data, count);
                   });
}

KDX8_API uint16_t kdx8_get_ip(uint8_t port, uint32_t* address, uint32_t* mask, uint32_t* gateway) {
  if (address == nullptr || mask == nullptr || gateway == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  Command command(port, Opcode::GetIp);
  uint16_t status = command.run(kStandardTimeoutMs);
  if (status != KDX8_OK) return status;
  // One reader must serve all three fields, because each read moves it on by four bytes; calling
  // answer() again would start from the beginning.
  common::ByteReader results = command.answer();
  *address = results.be32();
  *mask = results.be32();
  *gateway = results.be32();
  return results.ok() ? KDX8_OK : KDX8_BAD_RESPONSE_ERR;
}

KDX8_API uint16_t kdx8_set_ip(uint8_t port, uint32_t address, uint32_t mask, uint32_t gateway) {
  Command command(port, Opcode::SetIp);
  command.payload().be32(address).be32(mask).be32(gateway);
  return command.run(kStandardTimeoutMs);
}

KDX8_API uint16_t kdx8_get_mac(uint8_t port, uint8_t mac[6]) {
  if (mac == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  Command command(port, Opcode::GetMac);
  uint16_t status = command.run(kStandardTimeoutMs);
  // The six bytes are copied in the order received, and mac is left unchanged on failure.
  if (status == KDX8_OK) std::memcpy(mac, command.answer_bytes(), 6);
  return status;
}

}  // extern "C"
