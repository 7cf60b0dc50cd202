// Hardware version and serial number.  Over TCP they live in the
// manufacturing block in EEPROM; a USB controller also reports them as
// string descriptors, which the host can read without talking to the
// command interpreter (so no command and no port lock).  Linux's hidraw
// cannot read a descriptor by its index, so there the USB path reads the
// manufacturing block too rather than failing on every controller.
#include <hidapi.h>

#include <cstring>

#include "eeprom_blocks.h"
#include "port_table.h"
#include "tkcmdset.h"

namespace {

constexpr uint16_t kManufacturingAddress = 0;
constexpr uint16_t kManufacturingFormat = 2;
constexpr size_t kManufacturingTextLength = 16;
constexpr size_t kWideStringCapacity = 200;
constexpr size_t kUsbTextMax = TKCMDSET_ID_TEXT_SIZE - 1;

struct IdentityField {
  size_t block_offset;  // in the manufacturing block
  int usb_string_index;
};

constexpr IdentityField kHardwareVersion = {38, 5};
constexpr IdentityField kSerialNumber = {6, 3};

// A block that fails its check reads as "no text", not as an error: a unit
// whose manufacturing data was never written is still a working unit.
uint16_t text_from_eeprom(uint8_t port, IdentityField field, char* text) {
  uint8_t block[linkwerk::kStoredBlockSize];
  bool valid = false;
  uint16_t status =
      linkwerk::read_stored_block(port, kManufacturingAddress, kManufacturingFormat, block, &valid);
  if (status != 0 || !valid) return status;
  std::memcpy(text, block + field.block_offset, kManufacturingTextLength);
  text[kManufacturingTextLength] = '\0';
  return 0;
}

uint16_t text_from_usb(uint8_t port, const linkwerk::Port& entry, IdentityField field, char* text) {
  if (entry.hid.open == 0 || entry.hid.device == nullptr) return TKUSB_NO_PORT_INIT_ERR;
  wchar_t wide[kWideStringCapacity] = {};
  if (hid_get_indexed_string(entry.hid.device, field.usb_string_index, wide, kWideStringCapacity) !=
      0) {
    return text_from_eeprom(port, field, text);
  }
  size_t n = 0;
  for (; n < kUsbTextMax && wide[n] != L'\0'; ++n) {
    text[n] = static_cast<char>(static_cast<unsigned char>(wide[n] & 0xFF));
  }
  text[n] = '\0';
  return 0;
}

uint16_t identity_text(uint8_t port, IdentityField field, char* text) {
  text[0] = '\0';
  const linkwerk::Port* entry = linkwerk::port_entry(port);
  if (entry == nullptr) return TKUSB_INVALID_PORT_ERR;
  if (entry->transport == linkwerk::Transport::Tcp) return text_from_eeprom(port, field, text);
  return text_from_usb(port, *entry, field, text);
}

}  // namespace

extern "C" {

TKCMDSET_API uint16_t tkcmdset_hw_version(uint8_t port, char* text) {
  return identity_text(port, kHardwareVersion, text);
}

TKCMDSET_API uint16_t tkcmdset_serial_number(uint8_t port, char* text) {
  return identity_text(port, kSerialNumber, text);
}

}  // extern "C"
