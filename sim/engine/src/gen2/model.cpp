// Gen2Model: the Model interface and the test controls, each under the
// controller's lock so that tests may steer a running simulator.
#include "vantorsim/gen2_model.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "common/bytes.h"
#include "gen2/frames.h"
#include "gen2/state.h"

namespace vantorsim {

namespace {

// Outputs count from 1, so 0 is refused just like 3. The setters and getters call this with the
// lock already held: the exception leaves before any output is touched, and the lock_guard frees
// the mutex on the way out.
int checked_output(int output) {
  if (output != 1 && output != 2) throw std::out_of_range("output must be 1 or 2");
  return output;
}

// Channels count from 0, unlike outputs: 15 passes and 16 throws. The result indexes the input
// arrays directly, so the check has to come first.
size_t checked_channel(uint8_t channel) {
  if (channel >= gen2::kIoChannels) throw std::out_of_range("channel must be below 16");
  return channel;
}

}  // namespace

// Comparing bits also makes 0.0 and -0.0 differ, though they are equal as floats. The
// controller_data bytes take part too, so a configuration passed to set_active_pulse_config can
// differ from the one read back: State clears those bytes and computes them afresh on each read.
bool Gen2PulseConfig::operator==(const Gen2PulseConfig& o) const {
  // Floats compare by their bits: these are wire values, and a NaN sent
  // must read back equal to itself.
  return width == o.width && delay == o.delay && off_time == o.off_time && reserved == o.reserved &&
         repeat == o.repeat && common::float_bits(current) == common::float_bits(o.current) &&
         mode == o.mode && trigger == o.trigger && edge == o.edge && options == o.options &&
         controller_data == o.controller_data &&
         common::float_bits(auxiliary) == common::float_bits(o.auxiliary);
}

bool Gen2Network::operator==(const Gen2Network& o) const {
  return address == o.address && mask == o.mask && gateway == o.gateway && mac == o.mac &&
         unit == o.unit && destination == o.destination;
}

Gen2Model::Gen2Model(const Gen2Options& options) : state_(std::make_unique<gen2::State>(options)) {}

// Defined here because unique_ptr needs the complete gen2::State to delete it, and gen2/state.h is
// included in this file.
Gen2Model::~Gen2Model() = default;

size_t Gen2Model::tcp_frame_length(const uint8_t* data, size_t available, bool* garbage) const {
  return gen2::tcp_frame_length(data, available, garbage);
}

// Framing works on its arguments alone and touches no member, so decode, encode and
// tcp_frame_length take no lock and need not wait for a command in progress.
bool Gen2Model::decode(Transport transport, const uint8_t* frame, size_t length, Request* request,
                       Answer* answer) const {
  return gen2::decode_frame(transport, frame, length, request, answer);
}

// The lock covers the whole command. A test control therefore cannot slip in between, say, the
// moment set_pulse_config applies a pulse and the moment it reads it back for the answer.
void Gen2Model::handle(const Request& request, Answer* answer) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->handle(request, answer);
}

// The request goes unused because State::handle has already copied the opcode into the answer.
size_t Gen2Model::encode(Transport transport, const Request&, const Answer& answer,
                         uint8_t* frame) const {
  return gen2::encode_frame(transport, answer, frame);
}

// The command table has no row for 0xFF (its highest opcode is 177), so a request with this opcode
// gets a null from find_command and is answered with the bad-message-type status.
uint8_t Gen2Model::unknown_opcode() const { return 0xFF; }

UsbIdentity Gen2Model::usb_identity() const {
  std::lock_guard<std::mutex> lock(state_->mutex());
  return state_->usb_identity();
}

std::string Gen2Model::discovery_reply() const {
  std::lock_guard<std::mutex> lock(state_->mutex());
  return state_->discovery_reply();
}

void Gen2Model::set_firmware_revision(int revision) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->firmware_revision = revision;
}

int Gen2Model::firmware_revision() const {
  std::lock_guard<std::mutex> lock(state_->mutex());
  return state_->firmware_revision;
}

void Gen2Model::set_status_word(uint16_t status) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->status_word = status;
}

// The code joins the same queue as the refusals of real commands. When that queue is full, its
// last entry turns into the discarded marker and the code itself is not stored.
void Gen2Model::push_error(uint16_t code) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->push_error(code);
}

// Returns a copy, so the caller can go through it after the lock is released; the queue keeps its
// entries.
std::vector<uint16_t> Gen2Model::error_queue() const {
  std::lock_guard<std::mutex> lock(state_->mutex());
  return {state_->errors().begin(), state_->errors().end()};
}

// Changes the flag alone. The active pulse and the supply voltage stay as they were until the next
// pulse is applied, while the computed limits read as zero as soon as the head is gone.
void Gen2Model::set_head_attached(int output, bool attached) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->output(checked_output(output)).head_attached = attached;
}

// A const unique_ptr still yields a non-const State, so as_const is what selects the const
// overload of output().
bool Gen2Model::head_attached(int output) const {
  std::lock_guard<std::mutex> lock(state_->mutex());
  return std::as_const(*state_).output(checked_output(output)).head_attached;
}

void Gen2Model::set_absent_code(uint16_t code) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->absent_code = code;
}

// Concerns the commands that set, get, save and restore a whole pulse configuration; set_pulse,
// set_repeat and trigger work without a head either way.
void Gen2Model::set_absent_head_refuses_pulse_config(bool refuses) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->absent_head_refuses_pulse_config = refuses;
}

void Gen2Model::set_head_number(int output, uint32_t number) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->output(checked_output(output)).head_number = number;
}

// The pulse already active is not checked again and its supply voltage is not recomputed. The
// limits in its controller data do follow at once, since they are calculated on each read.
void Gen2Model::set_head_ratings(int output, const Gen2HeadRatings& ratings) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->output(checked_output(output)).ratings = ratings;
}

Gen2HeadRatings Gen2Model::head_ratings(int output) const {
  std::lock_guard<std::mutex> lock(state_->mutex());
  return std::as_const(*state_).output(checked_output(output)).ratings;
}

void Gen2Model::set_user_data(uint32_t word) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->user_data = word;
}

void Gen2Model::set_measured_current(int output, std::optional<float> amps) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->output(checked_output(output)).measured_current = amps;
}

// Holds one failure at a time: a second call replaces the selector and code of the first.
void Gen2Model::fail_diagnostic(uint8_t selector, uint16_t code) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->failing_diagnostic = selector;
  state_->diagnostic_code = code;
}

// Clearing the selector is what ends the failure; the old code stays behind until fail_diagnostic
// overwrites it.
void Gen2Model::clear_diagnostic_failure() {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->failing_diagnostic.reset();
}

void Gen2Model::set_analog_in(uint8_t channel, uint16_t value) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->analog_in[checked_channel(channel)] = value;
}

void Gen2Model::set_volts(uint8_t channel, float volts) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->measured_volts[checked_channel(channel)] = volts;
}

void Gen2Model::set_digital_in(uint8_t channel, bool state) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->digital_in[checked_channel(channel)] = state ? 1 : 0;
}

// The range check compares arguments with a constant and so needs no lock. A zero length at the
// very end passes and gives an empty vector. The bytes are copied out before the lock is released.
std::vector<uint8_t> Gen2Model::eeprom_read(uint16_t address, size_t length) const {
  if (address + length > kGen2EepromSize) throw std::out_of_range("past the EEPROM's end");
  std::lock_guard<std::mutex> lock(state_->mutex());
  const uint8_t* start = std::as_const(*state_).eeprom().data() + address;
  return {start, start + length};
}

// The bytes go in exactly as given, without the sealing step that set_network performs on its
// block. An empty vector skips the copy, because its data() may be null and memcpy does not allow
// that even for zero bytes, but the EEPROM is still persisted.
void Gen2Model::eeprom_write(uint16_t address, const std::vector<uint8_t>& bytes) {
  if (address + bytes.size() > kGen2EepromSize) throw std::out_of_range("past the EEPROM's end");
  std::lock_guard<std::mutex> lock(state_->mutex());
  if (!bytes.empty()) std::memcpy(state_->eeprom().data() + address, bytes.data(), bytes.size());
  state_->eeprom().persist();
}

Gen2PulseConfig Gen2Model::active_pulse_config(int output) const {
  std::lock_guard<std::mutex> lock(state_->mutex());
  return state_->read_active(checked_output(output));
}

// Goes straight to State without check_pulse, so a test can set a pulse beyond the head's ratings
// that the set_pulse_config command would refuse.
void Gen2Model::set_active_pulse_config(int output, const Gen2PulseConfig& config) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->set_active(checked_output(output), config);
}

Gen2PulseConfig Gen2Model::default_pulse_config(int output) const {
  std::lock_guard<std::mutex> lock(state_->mutex());
  return state_->read_default(checked_output(output));
}

// Leaves the active pulse alone; the new default is taken up by a restore_default_config command
// or when a State is constructed.
void Gen2Model::set_default_pulse_config(int output, const Gen2PulseConfig& config) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->set_default(checked_output(output), config);
}

float Gen2Model::hv_supply(int output) const {
  std::lock_guard<std::mutex> lock(state_->mutex());
  return std::as_const(*state_).output(checked_output(output)).hv_supply;
}

uint32_t Gen2Model::trigger_count(int output) const {
  std::lock_guard<std::mutex> lock(state_->mutex());
  return std::as_const(*state_).output(checked_output(output)).triggers;
}

Gen2Network Gen2Model::network() const {
  std::lock_guard<std::mutex> lock(state_->mutex());
  return state_->network();
}

void Gen2Model::set_network(const Gen2Network& network) {
  std::lock_guard<std::mutex> lock(state_->mutex());
  state_->set_network(network);
}

std::unique_ptr<Gen2Model> make_gen2_model(const Gen2Options& options) {
  return std::make_unique<Gen2Model>(options);
}

}  // namespace vantorsim
