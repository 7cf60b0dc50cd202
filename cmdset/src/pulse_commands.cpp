// An output's pulse: the whole configuration record, its parts, the stored
// default, the trigger and gate maps and the high-voltage supply.
#include "command.h"
#include "opcodes.h"
#include "tkcmdset.h"

namespace op = linkwerk::op;
using linkwerk::Command;
using linkwerk::kStandardTimeoutMs;
using linkwerk::kSupplyTimeoutMs;

namespace {

// The wire form of a pulse configuration is the record's fields in order,
// big-endian; a request leaves out the controller data, which only the
// controller writes.
void write_config(common::ByteWriter& out, const tkcmdset_pulse_config& record) {
  // Emits 28 bytes: six 4-byte values, then four single bytes, so a width of 1000 goes out as 00
  // 00 03 E8. The auxiliary value is not written here; the caller appends it.
  out.be32(record.width)
      .be32(record.delay)
      .be32(record.off_time)
      .be32(record.reserved)
      .be32(record.repeat_count)
      .f32(record.current)
      .u8(record.mode)
      .u8(record.trigger_code)
      .u8(record.edge)
      .u8(record.option_bits);
}

// Follows write_config's order for the first 28 bytes, then finds the controller data ahead of the
// auxiliary value. The reads must keep this order, because the reader moves on with them.
void read_config(common::ByteReader in, tkcmdset_pulse_config* record) {
  record->width = in.be32();
  record->delay = in.be32();
  record->off_time = in.be32();
  record->reserved = in.be32();
  record->repeat_count = in.be32();
  record->current = in.f32();
  record->mode = in.u8();
  record->trigger_code = in.u8();
  record->edge = in.u8();
  record->option_bits = in.u8();
  // The field's own size sets how many bytes are taken, so resizing it would shift where the
  // auxiliary value is read.
  in.bytes(record->controller_data, sizeof record->controller_data);
  record->auxiliary = in.f32();
}

// Serves commands whose whole request is the channel byte and whose answer holds nothing the
// caller needs beyond the status.
uint16_t channel_only(uint8_t port, uint8_t opcode, uint8_t channel) {
  Command cmd(port, opcode);
  cmd.payload().u8(channel);
  return cmd.run(kStandardTimeoutMs);
}

// Both maps share this three-byte request; only the opcode tells the controller which one to
// change.
uint16_t set_map(uint8_t port, uint8_t opcode, uint8_t index, uint8_t first, uint8_t second) {
  Command cmd(port, opcode);
  cmd.payload().u8(index).u8(first).u8(second);
  return cmd.run(kStandardTimeoutMs);
}

}  // namespace

extern "C" {

// The record is filled only on status 0; after a failure it still holds what the caller had in it.
TKCMDSET_API uint16_t tkcmdset_get_pulse_config(uint8_t port, uint8_t channel,
                                                tkcmdset_pulse_config* record) {
  Command cmd(port, op::kGetPulseConfig);
  cmd.payload().u8(channel);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status == 0) read_config(cmd.answer(), record);
  return status;
}

// The record goes both ways: its settings are sent, and on success the controller's answer
// overwrites it, controller data included. A failure leaves the caller's values as they were.
TKCMDSET_API uint16_t tkcmdset_set_pulse_config(uint8_t port, uint8_t channel,
                                                tkcmdset_pulse_config* record) {
  Command cmd(port, op::kSetPulseConfig);
  common::ByteWriter& out = cmd.payload();
  out.u8(channel);
  write_config(out, *record);
  // Follows option_bits directly, at payload bytes 29 to 32 after the channel and the 28 bytes
  // before it; in the answer the controller data comes between them.
  out.f32(record->auxiliary);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status == 0) read_config(cmd.answer(), record);
  return status;
}

TKCMDSET_API uint16_t tkcmdset_save_pulse_config(uint8_t port, uint8_t channel) {
  return channel_only(port, op::kSavePulseConfig, channel);
}

TKCMDSET_API uint16_t tkcmdset_restore_default_config(uint8_t port, uint8_t channel) {
  return channel_only(port, op::kRestoreDefaultConfig, channel);
}

// The three outputs are zeroed before the command runs, so they must be valid pointers even when
// it fails, and a failure leaves zeros rather than old values.
TKCMDSET_API uint16_t tkcmdset_get_pulse(uint8_t port, uint8_t channel, uint32_t* width,
                                         uint16_t* delay, float* current) {
  *width = 0;
  *delay = 0;
  *current = 0.0f;
  Command cmd(port, op::kGetPulse);
  cmd.payload().u8(channel);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status != 0) return status;
  common::ByteReader in = cmd.answer();
  in.skip(1);  // the controller echoes the channel
  *width = in.be32();
  *delay = in.be16();
  *current = in.f32();
  return 0;
}

// The delay has 16 bits here but travels as 32 in the full configuration, so this short form
// reaches only 65535. The payload is 11 bytes: 1 + 4 + 2 + 4.
TKCMDSET_API uint16_t tkcmdset_set_pulse(uint8_t port, uint8_t channel, uint32_t width,
                                         uint16_t delay, float current) {
  Command cmd(port, op::kSetPulse);
  cmd.payload().u8(channel).be32(width).be16(delay).f32(current);
  return cmd.run(kSupplyTimeoutMs);
}

TKCMDSET_API uint16_t tkcmdset_get_repeat(uint8_t port, uint8_t channel, uint32_t* first,
                                          uint16_t* second) {
  *first = 0;
  *second = 0;
  Command cmd(port, op::kGetRepeat);
  cmd.payload().u8(channel);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status != 0) return status;
  // No channel echo is skipped, unlike in tkcmdset_get_pulse: the first value starts at byte 0 of
  // the answer.
  common::ByteReader in = cmd.answer();
  *first = in.be32();
  *second = in.be16();
  return 0;
}

TKCMDSET_API uint16_t tkcmdset_set_repeat(uint8_t port, uint8_t channel, uint32_t first,
                                          uint16_t second) {
  Command cmd(port, op::kSetRepeat);
  cmd.payload().u8(channel).be32(first).be16(second);
  // Writing the repeat values waits up to kSupplyTimeoutMs, while reading them uses the standard
  // limit.
  return cmd.run(kSupplyTimeoutMs);
}

TKCMDSET_API uint16_t tkcmdset_get_trigger_map(uint8_t port, uint8_t index, uint8_t* first,
                                               uint8_t* second) {
  *first = 0;
  *second = 0;
  Command cmd(port, op::kGetTriggerMap);
  cmd.payload().u8(index);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status != 0) return status;
  common::ByteReader in = cmd.answer();
  in.skip(1);  // not used by the controller's answer
  *first = in.u8();
  *second = in.u8();
  return 0;
}

TKCMDSET_API uint16_t tkcmdset_set_trigger_map(uint8_t port, uint8_t index, uint8_t first,
                                               uint8_t second) {
  return set_map(port, op::kSetTriggerMap, index, first, second);
}

TKCMDSET_API uint16_t tkcmdset_set_gate_map(uint8_t port, uint8_t index, uint8_t first,
                                            uint8_t second) {
  return set_map(port, op::kSetGateMap, index, first, second);
}

// The selector and the extra byte fall outside the TCP frames (the length
// table sizes them without), so only a USB report carries them.
TKCMDSET_API uint16_t tkcmdset_get_pulse_out(uint8_t port, uint8_t selector, uint8_t* value) {
  Command cmd(port, op::kGetPulseOut);
  cmd.payload().u8(selector);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  // Written only on success and not zeroed beforehand, so a caller must check the status before
  // using the value.
  if (status == 0) *value = cmd.answer().u8();
  return status;
}

TKCMDSET_API uint16_t tkcmdset_set_pulse_out(uint8_t port, uint8_t value, uint8_t extra) {
  Command cmd(port, op::kSetPulseOut);
  // The order matters over TCP: the value comes first and stays within the counted length, while
  // the extra byte lies just past it, where the check byte goes.
  cmd.payload().u8(value).u8(extra);
  return cmd.run(kStandardTimeoutMs);
}

TKCMDSET_API uint16_t tkcmdset_get_hv_supply(uint8_t port, uint8_t channel, uint32_t* value) {
  *value = 0;
  Command cmd(port, op::kGetHvSupply);
  cmd.payload().u8(channel);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  // The answer is taken as a 32-bit integer and passed on unscaled, although
  // tkcmdset_set_hv_supply sends its voltage as a float; the two are not interchangeable bit for
  // bit.
  if (status == 0) *value = cmd.answer().be32();
  return status;
}

TKCMDSET_API uint16_t tkcmdset_set_hv_supply(uint8_t port, uint8_t channel, float voltage) {
  Command cmd(port, op::kSetHvSupply);
  cmd.payload().u8(channel).f32(voltage);
  return cmd.run(kSupplyTimeoutMs);
}

}  // extern "C"
