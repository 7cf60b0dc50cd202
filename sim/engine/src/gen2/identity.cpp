// Identity, status, diagnostics, special functions and the plain analogue
// and digital channels.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gen2/frames.h"
#include "gen2/state.h"
#include "gen2/status.h"

namespace vantorsim::gen2 {

namespace {

constexpr size_t kIdText = 20;
constexpr uint16_t kSpecialLightHead = 81;
constexpr uint16_t kSpecialDriveCurrent = 96;
constexpr uint16_t kSpecialUserData = 112;

// Fills exactly size bytes: longer text is cut and shorter text padded with zeros, which keeps the
// fields after it at fixed offsets.
void put_text(common::ByteWriter& out, const std::string& text, size_t size) {
  size_t n = std::min(size, text.size());
  out.bytes(text.data(), n).zeros(size - n);
}

}  // namespace

// Over TCP the count comes from x.answer.payload_length, which has to be set before the call. Over
// USB it comes from the request, so a full 121-byte report returns 119 bytes.
uint16_t State::echo(Exchange& x) {
  // A USB report carries more than the table's 50 bytes, and the controller
  // sends back as much as it received.
  size_t n = x.usb() ? std::min(x.request.payload_length, kUsbPayloadCapacity)
                     : size_t{x.answer.payload_length};
  std::memcpy(last_echo_.data(), x.request.payload, n);
  x.out.bytes(x.request.payload, n);
  // For USB this replaces the preset length, so that encode_frame sends all the echoed bytes.
  x.answer.payload_length = n;
  return OK;
}

uint16_t State::fw_version(Exchange& x) {
  put_text(x.out, firmware_text(), kIdText);
  return OK;
}

uint16_t State::status(Exchange& x) {
  x.out.be16(status_word);
  return OK;
}

// Only the selector held in failing_diagnostic fails, with diagnostic_code; when none is set,
// every selector passes.
uint16_t State::run_diags(Exchange& x) {
  uint8_t selector = x.in.u8();
  if (failing_diagnostic && *failing_diagnostic == selector) return diagnostic_code;
  return OK;
}

// Function and value are both read before the switch, though the user data function ignores the
// value. An unknown function is refused with nothing written.
uint16_t State::special(Exchange& x) {
  uint16_t function = x.in.be16();
  uint32_t value = x.in.be32();
  switch (function) {
    case kSpecialLightHead: {
      // Value 0 (what the libraries send) means output 1.
      const OutputState& out = output(value == 2 ? 2 : 1);
      x.out.be32(out.head_attached ? out.head_number : 0);
      return OK;
    }
    case kSpecialDriveCurrent: {
      // The check comes before the cast to int, so a huge value cannot turn into a valid-looking
      // output number.
      if (value != 1 && value != 2) return TKPULSE_INVALID_CHAN_ERR;
      const OutputState& out = output(static_cast<int>(value));
      float measured = out.head_attached ? out.active.current : 0.0f;
      // A set measured_current overrides the model's own figure, even with no head attached.
      // Otherwise the reading is the active configuration's current, or 0 without a head.
      x.out.f32(out.measured_current.value_or(measured));
      return OK;
    }
    case kSpecialUserData: x.out.be32(user_data); return OK;
    default: return TKCMDSET_UNKNOWN_SPECIAL_ERR;
  }
}

uint16_t State::get_sysinfo(Exchange& x) {
  put_text(x.out, firmware_text(), kIdText);
  put_text(x.out, hardware_, kIdText);
  put_text(x.out, serial_, kIdText);
  return OK;  // the remaining 24 bytes stay zero
}

// Reading removes the oldest error. With three queued, successive calls report counts 3, 2 and 1,
// then code 0 with count 0. Counts above 255 are reported as 255 to fit the byte.
uint16_t State::get_error(Exchange& x) {
  if (errors_.empty()) {
    x.out.be16(0).u8(0);
    return OK;
  }
  // The count says how many were queued, this one included, so a reader
  // knows whether to ask again.
  size_t count = std::min<size_t>(errors_.size(), 255);
  x.out.be16(errors_.front()).u8(static_cast<uint8_t>(count));
  errors_.pop_front();
  return OK;
}

// Only records the argument; nothing is run here.
uint16_t State::execute(Exchange& x) {
  last_execute_ = x.in.be32();
  return OK;
}

// Reports success without reading the request or changing any state.
uint16_t State::accept(Exchange&) { return OK; }

uint16_t State::set_an_out(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint16_t value = x.in.be16();
  // Checked before the store, so a refused channel leaves the outputs as they were. The channel
  // handlers below check the same range, but the status differs with the kind of channel.
  if (channel >= kIoChannels) return IODAC_INVALID_CHANNEL_ERR;
  analog_out_[channel] = value;
  return OK;
}

uint16_t State::get_an_out(Exchange& x) {
  uint8_t channel = x.in.u8();
  if (channel >= kIoChannels) return IODAC_INVALID_CHANNEL_ERR;
  x.out.be16(analog_out_[channel]);
  return OK;
}

uint16_t State::get_an_in(Exchange& x) {
  uint8_t channel = x.in.u8();
  if (channel >= kIoChannels) return IOADCONV_INVALID_CHAN_ERR;
  x.out.be16(analog_in[channel]);
  return OK;
}

// Reads its own measured_volts table; it is not computed from the raw analog_in values.
uint16_t State::get_volts(Exchange& x) {
  uint8_t channel = x.in.u8();
  if (channel >= kIoChannels) return TKANALOG_CHAN_ERR;
  x.out.f32(measured_volts[channel]);
  return OK;
}

uint16_t State::set_dig_out(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint8_t state = x.in.u8();
  if (channel >= kIoChannels) return IODIG_INVALID_IN_ERR;
  // The byte is kept as sent, not reduced to 0 or 1, so get_dig_out returns 5 after a 5 was set.
  digital_out_[channel] = state;
  return OK;
}

uint16_t State::get_dig_out(Exchange& x) {
  uint8_t channel = x.in.u8();
  if (channel >= kIoChannels) return IODIG_INVALID_IN_ERR;
  x.out.u8(digital_out_[channel]);
  return OK;
}

uint16_t State::get_dig_in(Exchange& x) {
  uint8_t channel = x.in.u8();
  if (channel >= kIoChannels) return IODIG_INVALID_IN_ERR;
  x.out.u8(digital_in[channel]);
  return OK;
}

uint16_t State::set_register(Exchange& x) {
  uint8_t index = x.in.u8();
  x.in.bytes(registers_[index].data(), registers_[index].size());
  return OK;
}

// The reply starts with the index, so a reader can tell which register the bytes belong to.
uint16_t State::get_register(Exchange& x) {
  uint8_t index = x.in.u8();
  x.out.u8(index).bytes(registers_[index].data(), registers_[index].size());
  return OK;
}

uint16_t State::set_word(Exchange& x) {
  word_ = x.in.be32();
  return OK;
}

uint16_t State::get_word(Exchange& x) {
  x.out.be32(word_);
  return OK;
}

}  // namespace vantorsim::gen2
