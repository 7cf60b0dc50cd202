// The light head's identification text.
#include <cstdio>
#include <cstring>

#include <kdx8.h>
#include <tkcmdset.h>

#include "backend.h"
#include "outputs.h"
#include "state.h"
#include "vantorlib.h"

namespace {

// Asks the controller to look at its light head before the data is read.
constexpr uint16_t kPrepareLightHeadSpecial = 81;
constexpr size_t kIdentificationSize = sizeof(tkcmdset_lighthead_record::identification);

void clear_text(char* text) {
  if (text != nullptr) text[0] = '\0';
}

// The identification field is not terminated when it is full, so the copy is
// bounded by the field and by the caller's buffer, and always terminated.
void copy_terminated(char* text, size_t capacity, const char* field, size_t field_size) {
  if (text == nullptr || capacity == 0) return;
  size_t length = 0;
  while (length < field_size && length + 1 < capacity && field[length] != '\0') ++length;
  std::memcpy(text, field, length);
  text[length] = '\0';
}

uint16_t read_identification(uint8_t port, char* text, size_t capacity) {
  if (vantorlib::is_first_generation(port)) {
    char buffer[KDX8_LIGHTHEAD_BUFFER_SIZE] = {};
    const uint16_t status = kdx8_get_lighthead_data(port, buffer);
    if (status == 0) copy_terminated(text, capacity, buffer, kIdentificationSize);
    return status;
  }
  tkcmdset_lighthead_record record{};
  const uint16_t status = tkcmdset_get_lighthead_data(port, 0, &record);
  if (status == 0) {
    copy_terminated(text, capacity, record.identification, kIdentificationSize);
  }
  return status;
}

uint16_t light_data(uint8_t port, char* text, size_t text_capacity, char* number) {
  clear_text(text);
  clear_text(number);
  uint32_t prepared = 0;
  uint16_t status = vantorlib::backend::special(port, kPrepareLightHeadSpecial, 0, &prepared);
  if (status == 0) status = read_identification(port, text, text_capacity);
  if (prepared != 0 && number != nullptr) {
    std::snprintf(number, API_LIGHT_NUMBER_SIZE, "%d", static_cast<int32_t>(prepared));
  }
  return status;
}

// Fills exactly size bytes: the field's text, then NULs; no terminator of
// its own, the caller's next byte is left alone.
void copy_nul_padded(char* text, size_t size, const char* field) {
  size_t i = 0;
  for (; i < size && i < kIdentificationSize && field[i] != '\0'; ++i) text[i] = field[i];
  for (; i < size; ++i) text[i] = '\0';
}

uint8_t lighthead_type_of(uint8_t output) { return output == 1 ? 0 : 2; }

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
  if (vantorlib::is_first_generation(port)) {
    return light_data(port, text, API_LIGHT_TEXT2_SIZE, nullptr);
  }
  if (!vantorlib::valid_output(output)) return API_INVALID_CHAN_ERR;
  tkcmdset_lighthead_record record{};
  const uint16_t status = tkcmdset_get_lighthead_data(port, lighthead_type_of(output), &record);
  if (status != 0) return status;
  if (text != nullptr) copy_nul_padded(text, kTextBytes, record.identification);
  return 0;
}

}  // extern "C"
