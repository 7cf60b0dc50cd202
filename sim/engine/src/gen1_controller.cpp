/*
 * Answers the controller's commands with a length table and a switch in place of a table of
 * handlers. handle locks the state, checks the opcode and argument count against the table and
 * passes a cursor to dispatch, which serves the simple commands itself and sends the special,
 * EEPROM, address and limit commands to their own methods. They all work on the same outputs,
 * trigger maps, head and EEPROM image, which power_up must have loaded first. Each path returns a
 * status, and handle keeps the written results only when it is OK.
 */
#include "gen1_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "common/stored_block.h"
#include "gen1_limits.h"
#include "gen1_protocol.h"

namespace vantorsim {

using namespace gen1;

namespace {

// One row per opcode, holding the argument bytes that follow the sequence byte. A new fixed-length
// command needs a row here and a case in dispatch or limit; without the row, handle refuses it as
// unknown before dispatch is reached.
struct ArgumentLength {
  uint8_t opcode;
  uint8_t length;
};

// Every command but the EEPROM write has a fixed argument length.
constexpr ArgumentLength kArgumentLengths[] = {
    {kStatus, 0},         {kFirmwareVersion, 0}, {kHardwareVersion, 0}, {kSerialNumber, 0},
    {kRunDiagnostics, 1}, {kSpecial, 6},         {kGetVolts, 1},        {kTrigger, 1},
    {kReadEeprom, 3},     {kGetPulse, 1},        {kSetPulse, 11},       {kGetRepeat, 1},
    {kSetRepeat, 7},      {kGetTriggerMap, 1},   {kSetTriggerMap, 3},   {kGetLightHead, 0},
    {kGetIp, 0},          {kSetIp, 12},          {kGetMac, 0},          {kCalcLedTemp, 9},
    {kCalcMaxCurrent, 5}, {kCalcMaxWidth, 5},    {kCalcMaxFreq, 9},     {kCalcSupplyVoltage, 9},
};

constexpr size_t kIdTextField = 20;
constexpr size_t kMaxHeadText = 15;
constexpr uint8_t kMaxDiagnostic = 3;

bool is_output(unsigned n) { return n == 1 || n == 2; }

// Writes a fixed 20-byte field. At most 19 bytes come from the text, so a longer one is cut and
// the last byte is always NUL.
void put_text(common::ByteWriter& out, const char* text, size_t length) {
  size_t n = std::min(length, kIdTextField - 1);
  out.bytes(text, n).zeros(kIdTextField - n);
}

}  // namespace

// The EEPROM member is built before the body runs, so power_up can read the channel entries from
// it. The head text is limited to 15 characters on the way in.
Gen1Controller::Gen1Controller(const Gen1Options& options)
    : options_(options), eeprom_(options) {
  head_text = options.head_text.substr(0, kMaxHeadText);
  head = options.head;
  user_data = options.user_data;
  power_up();
}

// Maps numbers 1 and 2 to array slots 0 and 1. Anything else throws, including negatives, which
// the unsigned cast makes large; request code therefore tests is_output before it asks for an
// output.
size_t Gen1Controller::index(int n) {
  if (!is_output(static_cast<unsigned>(n))) throw std::out_of_range("outputs and inputs are 1 and 2");
  return static_cast<size_t>(n - 1);
}

// The outputs start as the channel block says; single pulses and trains are
// fired by the input their entry names.
void Gen1Controller::power_up() {
  for (int n = 1; n <= 2; ++n) {
    output(n) = read_channel_entry(eeprom_, n);
    Gen1RunMode mode = output(n).mode;
    uint8_t source = entry_source(eeprom_, n);
    // Continuous and internal outputs get no input, and a source other than 1 or 2 leaves the
    // output without one as well.
    if ((mode == Gen1RunMode::Single || mode == Gen1RunMode::Train) && is_output(source)) {
      // Output 1 adds the value 1 and output 2 the value 2, so an input that fires both ends up
      // with mask 3. Its single edge setting is then the one from output 2, which is loaded last.
      trigger_map(source).mask = static_cast<uint8_t>(trigger_map(source).mask | (1u << (n - 1)));
      trigger_map(source).edge = entry_edge(eeprom_, n) != 0 ? 1 : 0;
    }
  }
}

void Gen1Controller::handle(const Request& request, Answer* answer) {
  std::lock_guard<std::mutex> guard(lock_);
  answer->opcode = request.opcode;
  answer->payload_length = 0;
  // The first payload byte is the sequence number and not an argument. The test for an empty
  // payload keeps the subtraction below from wrapping to a huge length.
  const uint8_t* arguments = request.payload_length > 0 ? request.payload + 1 : request.payload;
  size_t length = request.payload_length > 0 ? request.payload_length - 1 : 0;
  Args args(arguments, length);
  // The writer fills the answer's payload directly and is limited to kMaxResults bytes.
  common::ByteWriter out(answer->payload, kMaxResults);

  const ArgumentLength* fixed = std::find_if(
      std::begin(kArgumentLengths), std::end(kArgumentLengths),
      [&](const ArgumentLength& row) { return row.opcode == request.opcode; });
  uint16_t status;
  // The EEPROM write is the one command absent from the table, so it is let through by name and
  // checks its own length. For the others, a missing row means an unknown opcode and a differing
  // length a refused request.
  if (fixed == std::end(kArgumentLengths) && request.opcode != kWriteEeprom)
    status = KDX8_CTL_UNKNOWN_COMMAND_ERR;
  else if (fixed != std::end(kArgumentLengths) && fixed->length != length)
    status = KDX8_CTL_BAD_LENGTH_ERR;
  else
    status = dispatch(request.opcode, args, length, out);
  answer->error = status;
  // Bytes written before a refusal are dropped by reporting a length of 0.
  answer->payload_length = status == OK ? out.position() : 0;
}

// Relies on handle having checked the argument count, so the fixed-length cases read their fields
// without testing for the end. It runs with the lock already held and must not take it again.
uint16_t Gen1Controller::dispatch(uint8_t opcode, Args& args, size_t length,
                                  common::ByteWriter& out) {
  const uint8_t* config = eeprom_.data() + kConfigBlock;
  switch (opcode) {
    case kStatus:
      out.be16(status_word);
      return OK;
    case kFirmwareVersion:
      put_text(out, options_.firmware.data(), options_.firmware.size());
      return OK;
    case kHardwareVersion:
    case kSerialNumber: {
      const char* field = reinterpret_cast<const char*>(
          config + (opcode == kSerialNumber ? kCfgSerial : kCfgHardware));
      // The stored text may fill its field with no NUL after it, so the scan stops at
      // kIdTextLength.
      put_text(out, field, strnlen(field, kIdTextLength));
      return OK;
    }
    case kRunDiagnostics:
      return args.u8() <= kMaxDiagnostic ? OK : KDX8_CTL_BAD_VALUE_ERR;
    case kSpecial: {
      // Two reads in one call could run in either order, so the function is taken off the cursor
      // first.
      uint16_t function = args.be16();
      return special(function, args.be32(), out);
    }
    case kGetVolts: {
      uint8_t channel = args.u8();
      float volts = 0.0f;
      if (channel < 2) {
        volts = rail_volts[channel];
      } else if (is_output(channel - 1u)) {
        const Gen1Output& state = output(channel - 1);
        // The voltage is calculated from the output's present width and current. Without a head,
        // or with settings the ratings do not allow, the answer is still OK and carries 0.
        if (head_text.empty() || !supply_voltage(head, state.width, state.current, &volts))
          volts = 0.0f;
      } else {
        return KDX8_CTL_BAD_CHANNEL_ERR;
      }
      out.f32(volts);
      return OK;
    }
    case kTrigger: {
      uint8_t n = args.u8();
      if (!is_output(n)) return KDX8_CTL_BAD_OUTPUT_ERR;
      ++trigger_count(n);
      return OK;
    }
    case kReadEeprom:
      return read_eeprom(args, out);
    case kWriteEeprom:
      return write_eeprom(args, length);
    case kGetPulse: {
      uint8_t n = args.u8();
      if (!is_output(n)) return KDX8_CTL_BAD_OUTPUT_ERR;
      out.be32(output(n).width).be16(output(n).delay).f32(output(n).current);
      return OK;
    }
    case kSetPulse: {
      uint8_t n = args.u8();
      uint32_t width = args.be32();
      uint16_t delay = args.be16();
      float current = args.f32();
      // The checks come after all the reads and before any assignment, so a bad output number, a
      // NaN or a negative current changes nothing.
      if (!is_output(n)) return KDX8_CTL_BAD_OUTPUT_ERR;
      if (!std::isfinite(current) || current < 0.0f) return KDX8_CTL_BAD_VALUE_ERR;
      Gen1Output& state = output(n);
      state.width = width;
      state.delay = delay;
      state.current = current;
      // Setting a pulse returns the output to single mode and clears the internal rate, so
      // set-repeat has to come afterwards for a train.
      state.mode = Gen1RunMode::Single;
      state.internal_rate = 0;
      return OK;
    }
    case kGetRepeat: {
      uint8_t n = args.u8();
      if (!is_output(n)) return KDX8_CTL_BAD_OUTPUT_ERR;
      out.be32(output(n).off_time).be16(output(n).count);
      return OK;
    }
    case kSetRepeat: {
      uint8_t n = args.u8();
      if (!is_output(n)) return KDX8_CTL_BAD_OUTPUT_ERR;
      Gen1Output& state = output(n);
      state.off_time = args.be32();
      state.count = args.be16();
      // Counts 0 and 1 give a single pulse and 2 or more a train. Either way the output leaves
      // continuous or internal mode.
      state.mode = state.count >= 2 ? Gen1RunMode::Train : Gen1RunMode::Single;
      state.internal_rate = 0;
      return OK;
    }
    case kGetTriggerMap: {
      uint8_t input = args.u8();
      if (!is_output(input)) return KDX8_CTL_BAD_OUTPUT_ERR;
      out.u8(trigger_map(input).mask).u8(trigger_map(input).edge);
      return OK;
    }
    case kSetTriggerMap: {
      uint8_t input = args.u8();
      uint8_t mask = args.u8();
      uint8_t edge = args.u8();
      if (!is_output(input)) return KDX8_CTL_BAD_OUTPUT_ERR;
      if (mask > 3) return KDX8_CTL_BAD_VALUE_ERR;
      // Replaces the input's mask instead of adding to it, unlike power_up, and any non-zero edge
      // is stored as 1.
      trigger_map(input) = {mask, static_cast<uint8_t>(edge != 0 ? 1 : 0)};
      return OK;
    }
    case kGetLightHead:
      if (head_text.empty()) return KDX8_CTL_NO_LIGHTHEAD_ERR;
      // head_text can be changed after construction, so the 15-character limit is applied again
      // when it is sent.
      out.bytes(head_text.data(), std::min(head_text.size(), kMaxHeadText));
      return OK;
    case kGetIp:
      out.bytes(config + kCfgAddress, 12);
      return OK;
    case kSetIp:
      return set_ip(args);
    case kGetMac:
      out.bytes(config + kCfgMac, 6);
      return OK;
    default:
      // Whatever has no case above goes to limit, whose own default refuses opcodes it does not
      // know.
      return limit(opcode, args, out);
  }
}

// The meaning of value depends on the function: an output number, an output number above a low
// byte, or nothing at all. Every success writes four bytes, zero where there is nothing to report.
uint16_t Gen1Controller::special(uint16_t function, uint32_t value, common::ByteWriter& out) {
  switch (function) {
    case kHeadNumber:
      if (head_text.empty()) return KDX8_CTL_NO_LIGHTHEAD_ERR;
      out.be32(options_.head_number);
      return OK;
    case kMeasureCurrent:
      if (!is_output(value)) return KDX8_CTL_BAD_OUTPUT_ERR;
      out.f32(head_text.empty() ? 0.0f : output(static_cast<int>(value)).current);
      return OK;
    case kUserData:
      out.be32(user_data);
      return OK;
    case kRunMode:
      if (!is_output(value)) return KDX8_CTL_BAD_OUTPUT_ERR;
      out.be32(static_cast<uint32_t>(output(static_cast<int>(value)).mode));
      return OK;
    case kContinuous:
      // 0x0101 selects output 1 and 0x0201 output 2; another low byte, or bits above the output
      // number, is refused.
      if (!is_output(value >> 8) || (value & 0xFF) != 1) return KDX8_CTL_BAD_VALUE_ERR;
      output(static_cast<int>(value >> 8)).mode = Gen1RunMode::Continuous;
      out.be32(0);
      return OK;
    case kInternalTrigger: {
      // 0 restarts the generator's phase; the outputs keep their modes.
      if (value != 0) {
        uint32_t n = value >> 8;
        auto rate = static_cast<uint8_t>(value & 0xFF);
        // Checked before the mode changes, so a refused value leaves the output as it was. For
        // example, 0x0203 sets output 2 to rate 3, while 0x0200 is refused for its zero rate.
        if (!is_output(n) || rate == 0) return KDX8_CTL_BAD_VALUE_ERR;
        output(static_cast<int>(n)).mode = Gen1RunMode::Internal;
        output(static_cast<int>(n)).internal_rate = rate;
      }
      out.be32(0);
      return OK;
    }
    default:
      return KDX8_CTL_BAD_FUNCTION_ERR;
  }
}

uint16_t Gen1Controller::read_eeprom(Args& args, common::ByteWriter& out) {
  uint16_t address = args.be16();
  uint8_t count = args.u8();
  // Two limits apply: the room in one response, and the end of the EEPROM. A count of 0 passes and
  // returns no bytes.
  if (count > kMaxResults || size_t{address} + count > kGen1EepromSize)
    return KDX8_CTL_EEPROM_RANGE_ERR;
  out.bytes(eeprom_.data() + address, count);
  return OK;
}

uint16_t Gen1Controller::write_eeprom(Args& args, size_t length) {
  // Address and count take three bytes, so a shorter request is refused before they are read.
  if (length < 3) return KDX8_CTL_BAD_LENGTH_ERR;
  uint16_t address = args.be16();
  uint8_t count = args.u8();
  // Refuses both missing and surplus data: with a count of 10 the length must be 13.
  if (length != 3u + count) return KDX8_CTL_BAD_LENGTH_ERR;
  if (size_t{address} + count > kGen1EepromSize) return KDX8_CTL_EEPROM_RANGE_ERR;
  args.bytes(eeprom_.data() + address, count);
  // The image in memory has already changed when persist runs, so the write error concerns storing
  // it and does not undo the copy.
  return eeprom_.persist() ? OK : KDX8_CTL_EEPROM_WRITE_ERR;
}

uint16_t Gen1Controller::set_ip(Args& args) {
  uint8_t* config = eeprom_.data() + kConfigBlock;
  args.bytes(config + kCfgAddress, 12);
  // Seals after the 12 address bytes are in place and before they are stored; in the other order
  // the stored seal would belong to the old contents. A raw EEPROM write does no sealing.
  eeprom_.seal(kConfigBlock, kConfigLength);
  return eeprom_.persist() ? OK : KDX8_CTL_EEPROM_WRITE_ERR;
}

// Each limit command starts with the output number, so it is read and checked once, before the
// switch reads the rest. The output's own settings are not used: width and current come from the
// request.
uint16_t Gen1Controller::limit(uint8_t opcode, Args& args, common::ByteWriter& out) {
  uint8_t n = args.u8();
  if (!is_output(n)) return KDX8_CTL_BAD_OUTPUT_ERR;
  if (head_text.empty()) return KDX8_CTL_NO_LIGHTHEAD_ERR;
  bool computed = false;
  switch (opcode) {
    case kCalcMaxCurrent: {
      float current = 0.0f;
      computed = max_current(head, args.be32(), &current);
      if (computed) out.f32(current);
      break;
    }
    case kCalcMaxWidth: {
      uint32_t width = 0;
      computed = max_width(head, args.f32(), &width);
      if (computed) out.be32(width);
      break;
    }
    case kCalcMaxFreq: {
      // Width comes before current on the wire, and the separate statement fixes that order.
      uint32_t width = args.be32();
      uint16_t hertz = 0;
      computed = max_frequency(head, width, args.f32(), &hertz);
      if (computed) out.be16(hertz);
      break;
    }
    case kCalcLedTemp:
    case kCalcSupplyVoltage: {
      uint32_t width = args.be32();
      float current = args.f32();
      float figure = 0.0f;
      // Both figures take the same inputs and give a float, so one case serves the two opcodes.
      computed = opcode == kCalcLedTemp ? led_temperature(head, width, current, &figure)
                                        : supply_voltage(head, width, current, &figure);
      if (computed) out.f32(figure);
      break;
    }
    default:
      return KDX8_CTL_UNKNOWN_COMMAND_ERR;
  }
  // A calculation that failed has written nothing and is reported as a range error.
  return computed ? OK : KDX8_CTL_CALC_RANGE_ERR;
}

}  // namespace vantorsim
