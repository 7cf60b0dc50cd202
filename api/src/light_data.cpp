// The light head's identification text.
#include <cstdio>
#include <cstring>

#include <tkcmdset.h>

#include "driver.h"
#include "outputs.h"
#include "vantorlib.h"

namespace {

using vantorlib::kHeadIdentificationSize;

// Asks the controller to look at its light head before the data is read.
constexpr uint16_t kPrepareLightHeadSpecial = 81;

void clear_text(char* text) {
  if (text != nullptr) text[0] = '\0';
}

// The identification field is not terminated when it is full, so the copy is
// bounded by the field and by the caller's buffer, and always terminated.
void copy_terminated(char* text, size_t capacity, const char* field) {
  if (text == nullptr || capacity == 0) return;
  size_t length = 0;
  while (length < kHeadIdentificationSize && length + 1 < capacity && field[length] != '\0') {
    ++length;
  }
  std::memcpy(text, field, length);
  text[length] = '\0';
}

// Output 1's head, which is the only one on the first generation.
uint16_t light_data(uint8_t port, char* text, size_t text_capacity, char* number) {
  clear_text(text);
  clear_text(number);
  const vantorlib::Driver& driver = vantorlib::driver_for(port);
  uint32_t prepared = 0;
  uint16_t status = driver.special(port, kPrepareLightHeadSpecial, 0, &prepared);
  char field[kHeadIdentificationSize] = {};
  if (status == 0) status = driver.read_identification(port, 1, field);
  if (status == 0) copy_terminated(text, text_capacity, field);
  if (prepared != 0 && number != nullptr) {
    std::snprintf(number, API_LIGHT_NUMBER_SIZE, "%d", static_cast<int32_t>(prepared));
  }
  return status;
}

// Fills exactly size bytes: the field's text, then NULs; no terminator of
// its own, the caller's next byte is left alone.
void copy_nul_padded(char* text, size_t size, const char* field) {
  size_t i = 0;
  for (; i < size && i < kHeadIdentificationSize && field[i] != '\0'; ++i) text[i] = field[i];
  for (; i < size; ++i) text[i] = '\0';
}

}  // namespace

extern "C" {

VANTORLIB_API uint16_t api_get_light_data(uint8_t port, char* reserved1, char* reserved2,
                                          char* text, char* number) {
  clear_text(reserved1);
  clear_text(reserved2);
  return light_data(port, text, API_LIGHT_TEXT_SIZE, number);
}

VANTORLIB_API uint16_t api_get_light_data2(uint8_t port, uint8_t output, char* text) {
  constexpr size_t kTextBytes = API_LIGHT_TEXT2_SIZE - 1;
  const vantorlib::Driver& driver = vantorlib::driver_for(port);
  if (driver.one_light_head) return light_data(port, text, API_LIGHT_TEXT2_SIZE, nullptr);
  if (!vantorlib::valid_output(output)) return API_INVALID_CHAN_ERR;
  char field[kHeadIdentificationSize] = {};
  const uint16_t status = driver.read_identification(port, output, field);
  if (status != 0) return status;
  if (text != nullptr) copy_nul_padded(text, kTextBytes, field);
  return 0;
}

}  // extern "C"
