// Names and texts of every known status.  The rows come from the one
// catalogue file that also gives the header its constants.
#include <cstddef>
#include <cstdint>

#include "tkcmdset.h"

namespace linkwerk {
namespace {

struct StatusRow {
  uint16_t code;
  const char* name;
  const char* text;
};

constexpr StatusRow kCatalogue[] = {
#define TKCMDSET_STATUS(name, code, text) {code, #name, text},
#include "tkcmdset_status.def"
#undef TKCMDSET_STATUS
    {0, nullptr, nullptr},
};

const StatusRow* find_row(uint16_t code) {
  for (const StatusRow* row = kCatalogue; row->code != 0; ++row) {
    if (row->code == code) return row;
  }
  return nullptr;
}

// strncpy's contract exactly: the rest of the buffer is zeroed, and a text
// that fills the buffer gets no terminator.  Spelt out so that the intent
// does not hang on a function many readers take for a safe strcpy.
void copy_padded(const char* text, char* buffer, uint16_t length) {
  uint16_t i = 0;
  for (; i < length && text[i] != '\0'; ++i) buffer[i] = text[i];
  for (; i < length; ++i) buffer[i] = '\0';
}

}  // namespace
}  // namespace linkwerk

extern "C" {

TKCMDSET_API uint16_t tkcmdset_get_error_name(uint16_t code, char* name, uint16_t length) {
  const linkwerk::StatusRow* row = linkwerk::find_row(code);
  linkwerk::copy_padded(row != nullptr ? row->name : "Unknown Error", name, length);
  return 0;
}

TKCMDSET_API uint16_t tkcmdset_get_error_text(uint16_t code, char* text, uint16_t length) {
  const linkwerk::StatusRow* row = linkwerk::find_row(code);
  linkwerk::copy_padded(row != nullptr ? row->text : "No further information.", text, length);
  return 0;
}

}  // extern "C"
