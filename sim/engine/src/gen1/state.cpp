/*
 * Carries out the controller's commands against one set of outputs, trigger maps, counters and an
 * EEPROM image. Construction loads the outputs from the EEPROM; after that, handle takes the lock,
 * finds the opcode's row, checks the argument count and calls the handler through its member
 * pointer. Handlers consume arguments in wire order through a cursor, so the order of the reads is
 * part of the protocol. The returned status decides whether the bytes a handler wrote are sent at
 * all.
 */
#include "gen1/state.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "common/stored_block.h"
#include "gen1/limits.h"
#include "gen1/protocol.h"

namespace vantorsim::gen1 {

namespace {

constexpr size_t kIdTextField = 20;
constexpr size_t kMaxHeadText = 15;
constexpr uint8_t kMaxDiagnostic = 3;

// Fills exactly 20 bytes and always ends in at least one NUL: 5 characters get 15 zeros, and 25
// characters are cut to 19 plus one zero.
void put_text(common::ByteWriter& out, const char* text, size_t length) {
  size_t n = std::min(length, kIdTextField - 1);
  out.bytes(text, n).zeros(kIdTextField - n);
}

// A NUL-padded text of the configuration block.
void put_field(common::ByteWriter& out, const uint8_t* field) {
  // A field that fills its whole length has no terminator, so strnlen bounds the scan.
  const char* text = reinterpret_cast<const char*>(field);
  put_text(out, text, strnlen(text, kIdTextLength));
}

}  // namespace

// The head text is cut to 15 characters here. power_up comes last because it reads the EEPROM
// image built in the initialiser list.
State::State(const Gen1Options& options) : options_(options), eeprom_(options) {
  head_text = options.head_text.substr(0, kMaxHeadText);
  head = options.head;
  user_data = options.user_data;
  power_up();
}

size_t State::index(int n) {
  // The cast turns a negative number into a large unsigned one, so a single test rejects it too.
  // Handlers check is_output themselves first, to answer with a status instead of this exception.
  if (!is_output(static_cast<unsigned>(n)))
    throw std::out_of_range("outputs and inputs are 1 and 2");
  return static_cast<size_t>(n - 1);
}

// The outputs start as the channel block says; single pulses and trains are
// fired by the input their entry names.
void State::power_up() {
  for (int n = 1; n <= 2; ++n) {
    output(n) = read_channel_entry(eeprom_, n);
    Gen1RunMode mode = output(n).mode;
    uint8_t source = entry_source(eeprom_, n);
    if ((mode == Gen1RunMode::Single || mode == Gen1RunMode::Train) && is_output(source)) {
      // Bit 0 stands for output 1 and bit 1 for output 2. The OR keeps an earlier output's bit: if
      // both name input 1, its mask becomes 3. The edge belongs to the input, so in that case
      // output 2's entry decides it.
      trigger_map(source).mask = static_cast<uint8_t>(trigger_map(source).mask | (1u << (n - 1)));
      trigger_map(source).edge = entry_edge(eeprom_, n) != 0 ? 1 : 0;
    }
  }
}

void State::handle(const Request& request, Answer* answer) {
  std::lock_guard<std::mutex> guard(lock_);
  answer->opcode = request.opcode;
  answer->payload_length = 0;
  // Skips the sequence byte. An empty payload has none, so the pointer stays put and the length
  // stays 0 instead of wrapping below zero.
  const uint8_t* arguments = request.payload_length > 0 ? request.payload + 1 : request.payload;
  size_t length = request.payload_length > 0 ? request.payload_length - 1 : 0;
  Exchange x{common::ByteReader(arguments, length), length,
             common::ByteWriter(answer->payload, kMaxResults)};

  const Command* command = find_command(request.opcode);
  uint16_t outcome;
  if (command == nullptr)
    outcome = KDX8_CTL_UNKNOWN_COMMAND_ERR;
  else if (command->request.fixed() && command->request.bytes() != length)
    outcome = KDX8_CTL_BAD_LENGTH_ERR;
  else
    outcome = (this->*command->handler)(x);
  // Results travel with their own count, so the row's length is what the
  // handler promises; one that writes another has drifted from its row.
  assert(outcome != OK || !command->response.fixed() ||
         command->response.bytes() == x.out.position());
  answer->error = outcome;
  // A refusal sends no results, even if the handler had already written some.
  answer->payload_length = outcome == OK ? x.out.position() : 0;
}

uint16_t State::status(Exchange& x) {
  x.out.be16(status_word);
  return OK;
}

uint16_t State::firmware_version(Exchange& x) {
  put_text(x.out, options_.firmware.data(), options_.firmware.size());
  return OK;
}

uint16_t State::hardware_version(Exchange& x) {
  put_field(x.out, config() + kCfgHardware);
  return OK;
}

uint16_t State::serial_number(Exchange& x) {
  put_field(x.out, config() + kCfgSerial);
  return OK;
}

// Accepts numbers 0 to 3 and changes no state; a higher one is refused.
uint16_t State::run_diagnostics(Exchange& x) {
  return x.args.u8() <= kMaxDiagnostic ? OK : KDX8_CTL_BAD_VALUE_ERR;
}

uint16_t State::special(Exchange& x) {
  // The function is read in its own statement so that it leaves the cursor before the value. Both
  // are consumed even for functions that ignore the value.
  uint16_t function = x.args.be16();
  return special_function(function, x.args.be32(), x.out);
}

uint16_t State::get_volts(Exchange& x) {
  uint8_t channel = x.args.u8();
  float volts = 0.0f;
  if (channel < 2) {
    // Channels 0 and 1 are the rails; channels 2 and 3 map to outputs 1 and 2.
    volts = rail_volts[channel];
  } else if (is_output(channel - 1u)) {
    const Gen1Output& state = output(channel - 1);
    // A missing head or a setting outside the ratings, such as a current of 0, reads as 0 V and is
    // not an error.
    if (head_text.empty() || !supply_voltage(head, state.width, state.current, &volts))
      volts = 0.0f;
  } else {
    return KDX8_CTL_BAD_CHANNEL_ERR;
  }
  x.out.f32(volts);
  return OK;
}

uint16_t State::trigger(Exchange& x) {
  uint8_t n = x.args.u8();
  if (!is_output(n)) return KDX8_CTL_BAD_OUTPUT_ERR;
  // Firing is only counted; the output's settings and mode stay unchanged.
  ++trigger_count(n);
  return OK;
}

uint16_t State::get_pulse(Exchange& x) {
  uint8_t n = x.args.u8();
  if (!is_output(n)) return KDX8_CTL_BAD_OUTPUT_ERR;
  x.out.be32(output(n).width).be16(output(n).delay).f32(output(n).current);
  return OK;
}

// Reads every argument and makes every check before the first assignment, so a refused request
// leaves the output untouched. Current 0 is accepted, and the head's ratings are not consulted.
uint16_t State::set_pulse(Exchange& x) {
  uint8_t n = x.args.u8();
  uint32_t width = x.args.be32();
  uint16_t delay = x.args.be16();
  float current = x.args.f32();
  if (!is_output(n)) return KDX8_CTL_BAD_OUTPUT_ERR;
  if (!std::isfinite(current) || current < 0.0f) return KDX8_CTL_BAD_VALUE_ERR;
  Gen1Output& state = output(n);
  state.width = width;
  state.delay = delay;
  state.current = current;
  // A new pulse drops a train, continuous or internal mode. Off time and count keep their values,
  // but a client that wants a train must send set_repeat after set_pulse.
  state.mode = Gen1RunMode::Single;
  state.internal_rate = 0;
  return OK;
}

uint16_t State::get_repeat(Exchange& x) {
  uint8_t n = x.args.u8();
  if (!is_output(n)) return KDX8_CTL_BAD_OUTPUT_ERR;
  x.out.be32(output(n).off_time).be16(output(n).count);
  return OK;
}

uint16_t State::set_repeat(Exchange& x) {
  uint8_t n = x.args.u8();
  if (!is_output(n)) return KDX8_CTL_BAD_OUTPUT_ERR;
  Gen1Output& state = output(n);
  state.off_time = x.args.be32();
  state.count = x.args.be16();
  // A count of 0 or 1 means a single pulse; a train starts at 2.
  state.mode = state.count >= 2 ? Gen1RunMode::Train : Gen1RunMode::Single;
  state.internal_rate = 0;
  return OK;
}

uint16_t State::get_trigger_map(Exchange& x) {
  uint8_t input = x.args.u8();
  if (!is_output(input)) return KDX8_CTL_BAD_OUTPUT_ERR;
  x.out.u8(trigger_map(input).mask).u8(trigger_map(input).edge);
  return OK;
}

uint16_t State::set_trigger_map(Exchange& x) {
  uint8_t input = x.args.u8();
  uint8_t mask = x.args.u8();
  uint8_t edge = x.args.u8();
  if (!is_output(input)) return KDX8_CTL_BAD_OUTPUT_ERR;
  // Only the two output bits may be set: 1 is output 1, 2 is output 2, 3 is both and 0 is neither.
  if (mask > 3) return KDX8_CTL_BAD_VALUE_ERR;
  trigger_map(input) = {mask, static_cast<uint8_t>(edge != 0 ? 1 : 0)};
  return OK;
}

uint16_t State::get_light_head(Exchange& x) {
  if (head_text.empty()) return KDX8_CTL_NO_LIGHTHEAD_ERR;
  // The cut is repeated here because the model's set_head_text stores a text of any length.
  x.out.bytes(head_text.data(), std::min(head_text.size(), kMaxHeadText));
  return OK;
}

uint16_t State::get_ip(Exchange& x) {
  x.out.bytes(config() + kCfgAddress, 12);
  return OK;
}

uint16_t State::get_mac(Exchange& x) {
  x.out.bytes(config() + kCfgMac, 6);
  return OK;
}

// Each successful function writes four bytes, which the table row for special promises; those with
// nothing to report write a zero.
uint16_t State::special_function(uint16_t function, uint32_t value, common::ByteWriter& out) {
  switch (function) {
    case kHeadNumber:
      if (head_text.empty()) return KDX8_CTL_NO_LIGHTHEAD_ERR;
      out.be32(options_.head_number);
      return OK;
    case kMeasureCurrent:
      if (!is_output(value)) return KDX8_CTL_BAD_OUTPUT_ERR;
      // Reports the current that was set, or 0 without a head.
      out.f32(head_text.empty() ? 0.0f : output(static_cast<int>(value)).current);
      return OK;
    case kUserData: out.be32(user_data); return OK;
    case kRunMode:
      if (!is_output(value)) return KDX8_CTL_BAD_OUTPUT_ERR;
      out.be32(static_cast<uint32_t>(output(static_cast<int>(value)).mode));
      return OK;
    case kContinuous:
      // The output sits above the low byte, which must be 1: 0x0201 makes output 2 continuous.
      // Stray higher bits make the shifted number something other than 1 or 2 and are refused.
      if (!is_output(value >> 8) || (value & 0xFF) != 1) return KDX8_CTL_BAD_VALUE_ERR;
      output(static_cast<int>(value >> 8)).mode = Gen1RunMode::Continuous;
      out.be32(0);
      return OK;
    case kInternalTrigger: {
      // 0 restarts the generator's phase; the outputs keep their modes.
      if (value != 0) {
        // 0x0105 puts output 1 in internal mode at rate 5. A rate of 0 with an output number, such
        // as 0x0100, is refused; only a value of 0 as a whole means restart.
        uint32_t n = value >> 8;
        auto rate = static_cast<uint8_t>(value & 0xFF);
        if (!is_output(n) || rate == 0) return KDX8_CTL_BAD_VALUE_ERR;
        output(static_cast<int>(n)).mode = Gen1RunMode::Internal;
        output(static_cast<int>(n)).internal_rate = rate;
      }
      out.be32(0);
      return OK;
    }
    default: return KDX8_CTL_BAD_FUNCTION_ERR;
  }
}

uint16_t State::read_eeprom(Exchange& x) {
  uint16_t address = x.args.be16();
  uint8_t count = x.args.u8();
  // The count can reach 255 but a response carries at most kMaxResults bytes. The sum is taken in
  // size_t so that it cannot wrap.
  if (count > kMaxResults || size_t{address} + count > kGen1EepromSize)
    return KDX8_CTL_EEPROM_RANGE_ERR;
  x.out.bytes(eeprom_.data() + address, count);
  return OK;
}

uint16_t State::write_eeprom(Exchange& x) {
  if (x.length < 3) return KDX8_CTL_BAD_LENGTH_ERR;
  uint16_t address = x.args.be16();
  uint8_t count = x.args.u8();
  // The count must match the bytes that came: a count of 4 needs a length of 7. Both length checks
  // precede the copy, so the image is untouched by a refusal.
  if (x.length != 3u + count) return KDX8_CTL_BAD_LENGTH_ERR;
  if (size_t{address} + count > kGen1EepromSize) return KDX8_CTL_EEPROM_RANGE_ERR;
  x.args.bytes(eeprom_.data() + address, count);
  return eeprom_.persist() ? OK : KDX8_CTL_EEPROM_WRITE_ERR;
}

uint16_t State::set_ip(Exchange& x) {
  x.args.bytes(eeprom_.data() + kConfigBlock + kCfgAddress, 12);
  // Sealing must follow the new address bytes and precede persist, so that the block is stored
  // sealed over its current contents.
  eeprom_.seal(kConfigBlock, kConfigLength);
  return eeprom_.persist() ? OK : KDX8_CTL_EEPROM_WRITE_ERR;
}

}  // namespace vantorsim::gen1
