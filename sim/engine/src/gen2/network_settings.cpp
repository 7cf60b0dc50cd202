// Network identity, kept in the extended settings block so that it
// survives a restart like the rest of the EEPROM.
#include <cstdio>

#include "gen2/state.h"
#include "gen2/status.h"

namespace vantorsim::gen2 {

namespace {

// The longest result, four three-digit numbers and three dots, has 15 characters, so with the
// terminator it exactly fills the 16 bytes.
std::string dotted(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFFu,
                (address >> 8) & 0xFFu, address & 0xFFu);
  return text;
}

}  // namespace

// Decoded from the EEPROM image on each call; with no separate copy to keep in step, a write to
// that block shows up in the next reply.
Gen2Network State::network() const { return read_network_fields(eeprom_.data() + kExtendedBlock); }

// The order matters: the fields go in first, the seal is then made over the changed block, and
// persisting comes last so that what is stored is the sealed new content.
bool State::set_network(const Gen2Network& network) {
  write_network_fields(eeprom_.data() + kExtendedBlock, network);
  eeprom_.seal(kExtendedBlock, kExtendedLength);
  return eeprom_.persist();
}

std::string State::discovery_reply() const {
  return "Orvanel Vantor 58E," + serial_ + "," + firmware_text() + "," + dotted(network().address);
}

uint16_t State::get_ip(Exchange& x) {
  Gen2Network current = network();
  x.out.be32(current.address).be32(current.mask).be32(current.gateway);
  return OK;
}

// Starts from the current settings because set_network writes the whole record; the MAC, unit and
// destination would otherwise be lost. The other setters here do the same for their own field.
uint16_t State::set_ip(Exchange& x) {
  Gen2Network changed = network();
  changed.address = x.in.be32();
  changed.mask = x.in.be32();
  changed.gateway = x.in.be32();
  return persisted(set_network(changed));
}

uint16_t State::get_mac(Exchange& x) {
  Gen2Network current = network();
  x.out.bytes(current.mac.data(), current.mac.size());
  return OK;
}

// The array's own size sets how many bytes are taken, and it has to match the six that the command
// table allots.
uint16_t State::set_mac(Exchange& x) {
  Gen2Network changed = network();
  x.in.bytes(changed.mac.data(), changed.mac.size());
  return persisted(set_network(changed));
}

uint16_t State::get_unit_addr(Exchange& x) {
  x.out.u8(network().unit);
  return OK;
}

uint16_t State::set_unit_addr(Exchange& x) {
  Gen2Network changed = network();
  changed.unit = x.in.u8();
  return persisted(set_network(changed));
}

uint16_t State::get_dest_addr(Exchange& x) {
  x.out.u8(network().destination);
  return OK;
}

uint16_t State::set_dest_addr(Exchange& x) {
  Gen2Network changed = network();
  changed.destination = x.in.u8();
  return persisted(set_network(changed));
}

}  // namespace vantorsim::gen2
