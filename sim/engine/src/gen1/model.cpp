/*
 * Fronts the controller's state for the rest of the simulator. A request passes from
 * tcp_frame_length and decode through handle to encode; the framing steps go to free functions,
 * and only handle reaches the state. The setters and getters let a caller arrange or inspect the
 * same state between requests, and each holds the state's lock for its whole access, so it falls
 * before or after a request and never in the middle of one.
 */
#include "vantorsim/gen1_model.h"

#include <stdexcept>

#include "gen1/frames.h"
#include "gen1/protocol.h"
#include "gen1/state.h"

namespace vantorsim {

bool Gen1Output::operator==(const Gen1Output& other) const {
  return width == other.width && delay == other.delay && current == other.current &&
         off_time == other.off_time && count == other.count && mode == other.mode &&
         internal_rate == other.internal_rate;
}

Gen1Model::Gen1Model(const Gen1Options& options) : state_(std::make_unique<gen1::State>(options)) {}

// Defined here, where gen1/state.h makes State a complete type, because unique_ptr needs that to
// delete it.
Gen1Model::~Gen1Model() = default;

size_t Gen1Model::tcp_frame_length(const uint8_t* data, size_t available, bool* garbage) const {
  // Even bytes that make no sense get an answer, so nothing is garbage.
  *garbage = false;
  return gen1::tcp_frame_length(data, available);
}

bool Gen1Model::decode(Transport transport, const uint8_t* frame, size_t length, Request* request,
                       Answer* answer) const {
  return gen1::decode(transport, frame, length, request, answer);
}

// Takes no lock itself: State::handle does, and locking a std::mutex twice on one thread is
// undefined behaviour.
void Gen1Model::handle(const Request& request, Answer* answer) { state_->handle(request, answer); }

size_t Gen1Model::encode(Transport transport, const Request& request, const Answer& answer,
                         uint8_t* frame) const {
  return gen1::encode(transport, request, answer, frame);
}

uint8_t Gen1Model::unknown_opcode() const { return gen1::kUnusedOpcode; }

// USB fields left empty fall back to the general serial and hardware texts. Works on a copy, so
// the stored options stay as they were given.
UsbIdentity Gen1Model::usb_identity() const {
  UsbIdentity identity = state_->options().usb;
  if (identity.serial.empty()) identity.serial = state_->options().serial;
  if (identity.hardware.empty()) identity.hardware = state_->options().hardware;
  return identity;
}

void Gen1Model::set_status_word(uint16_t status) {
  std::lock_guard<std::mutex> guard(state_->lock());
  state_->status_word = status;
}

// An empty text detaches the head: the limit commands then refuse, and get_volts reports 0 for the
// outputs. Ratings are set separately and do not attach a head by themselves.
void Gen1Model::set_head_text(const std::string& text) {
  std::lock_guard<std::mutex> guard(state_->lock());
  state_->head_text = text;
}

void Gen1Model::set_head_ratings(const Gen1HeadRatings& ratings) {
  std::lock_guard<std::mutex> guard(state_->lock());
  state_->head = ratings;
}

void Gen1Model::set_user_data(uint32_t word) {
  std::lock_guard<std::mutex> guard(state_->lock());
  state_->user_data = word;
}

// Channels 0 and 1 are the rails; at() throws std::out_of_range for a higher one.
void Gen1Model::set_volts(uint8_t channel, float volts) {
  std::lock_guard<std::mutex> guard(state_->lock());
  state_->rail_volts.at(channel) = volts;
}

std::vector<uint8_t> Gen1Model::eeprom_read(uint16_t address, size_t length) const {
  // The address is widened to size_t first, so the sum cannot wrap at 16 bits. A range that ends
  // exactly at the EEPROM's size is accepted.
  if (size_t{address} + length > kGen1EepromSize) throw std::out_of_range("past the EEPROM");
  std::lock_guard<std::mutex> guard(state_->lock());
  const uint8_t* start = state_->eeprom().data() + address;
  return std::vector<uint8_t>(start, start + length);
}

void Gen1Model::eeprom_write(uint16_t address, const std::vector<uint8_t>& bytes) {
  if (size_t{address} + bytes.size() > kGen1EepromSize) throw std::out_of_range("past the EEPROM");
  std::lock_guard<std::mutex> guard(state_->lock());
  // Copies the bytes as given, without sealing a block, then persists the image. An empty vector
  // changes no byte but still persists.
  std::copy(bytes.begin(), bytes.end(), state_->eeprom().data() + address);
  state_->eeprom().persist();
}

Gen1Output Gen1Model::output(int output) const {
  std::lock_guard<std::mutex> guard(state_->lock());
  return state_->output(output);
}

// Replaces the whole output, mode and rate included, without the value checks of the set_pulse
// command. A number other than 1 or 2 throws.
void Gen1Model::set_output(int output, const Gen1Output& state) {
  std::lock_guard<std::mutex> guard(state_->lock());
  state_->output(output) = state;
}

Gen1TriggerMap Gen1Model::trigger_map(int input) const {
  std::lock_guard<std::mutex> guard(state_->lock());
  return state_->trigger_map(input);
}

uint32_t Gen1Model::trigger_count(int output) const {
  std::lock_guard<std::mutex> guard(state_->lock());
  return state_->trigger_count(output);
}

std::unique_ptr<Gen1Model> make_gen1_model(const Gen1Options& options) {
  return std::make_unique<Gen1Model>(options);
}

}  // namespace vantorsim
