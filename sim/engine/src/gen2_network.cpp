// Network identity, kept in the extended settings block so that it
// survives a restart like the rest of the EEPROM.
#include <cstdio>
#include <cstring>

#include "gen2_controller.h"
#include "gen2_status.h"

namespace vantorsim {

using gen2::Exchange;

namespace {

std::string dotted(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFFu,
                (address >> 8) & 0xFFu, address & 0xFFu);
  return text;
}

}  // namespace

// Decodes the block afresh from the EEPROM image on each call, so there is no second copy to keep
// in step. The three addresses are stored big-endian and become host integers; the MAC is copied
// in its stored order.
Gen2Network Gen2Controller::network() const {
  const uint8_t* ext = eeprom_.data() + gen2::kExtendedBlock;
  Gen2Network network;
  network.address = common::load_be32(ext + gen2::kExtAddress);
  network.mask = common::load_be32(ext + gen2::kExtMask);
  network.gateway = common::load_be32(ext + gen2::kExtGateway);
  std::memcpy(network.mac.data(), ext + gen2::kExtMac, network.mac.size());
  network.unit = ext[gen2::kExtUnit];
  network.destination = ext[gen2::kExtDestination];
  return network;
}

// Writes all six fields, so a handler that changes one starts from network() to carry the others
// over. The image in memory has already changed when persist() reports a failure.
bool Gen2Controller::set_network(const Gen2Network& network) {
  uint8_t* ext = eeprom_.data() + gen2::kExtendedBlock;
  common::store_be32(ext + gen2::kExtAddress, network.address);
  common::store_be32(ext + gen2::kExtMask, network.mask);
  common::store_be32(ext + gen2::kExtGateway, network.gateway);
  std::memcpy(ext + gen2::kExtMac, network.mac.data(), network.mac.size());
  ext[gen2::kExtUnit] = network.unit;
  ext[gen2::kExtDestination] = network.destination;
  // Comes after the last field write and before persist(), so that the block is sealed over its
  // final contents and saved in that state.
  eeprom_.seal(gen2::kExtendedBlock, gen2::kExtendedLength);
  return eeprom_.persist();
}

// The address is read from the block at each call, so a set_ip shows in the next reply.
std::string Gen2Controller::discovery_reply() const {
  return "Orvanel Vantor 58E," + serial_ + "," + firmware_text() + "," + dotted(network().address);
}

uint16_t Gen2Controller::get_ip(Exchange& x) {
  Gen2Network current = network();
  x.out.be32(current.address).be32(current.mask).be32(current.gateway);
  return gen2::OK;
}

uint16_t Gen2Controller::set_ip(Exchange& x) {
  Gen2Network changed = network();
  // Taken in the order get_ip sends them: address, mask, gateway.
  changed.address = x.in.be32();
  changed.mask = x.in.be32();
  changed.gateway = x.in.be32();
  return gen2::persisted(set_network(changed));
}

uint16_t Gen2Controller::get_mac(Exchange& x) {
  Gen2Network current = network();
  x.out.bytes(current.mac.data(), current.mac.size());
  return gen2::OK;
}

uint16_t Gen2Controller::set_mac(Exchange& x) {
  Gen2Network changed = network();
  x.in.bytes(changed.mac.data(), changed.mac.size());
  return gen2::persisted(set_network(changed));
}

uint16_t Gen2Controller::get_unit_addr(Exchange& x) {
  x.out.u8(network().unit);
  return gen2::OK;
}

uint16_t Gen2Controller::set_unit_addr(Exchange& x) {
  Gen2Network changed = network();
  changed.unit = x.in.u8();
  return gen2::persisted(set_network(changed));
}

uint16_t Gen2Controller::get_dest_addr(Exchange& x) {
  x.out.u8(network().destination);
  return gen2::OK;
}

uint16_t Gen2Controller::set_dest_addr(Exchange& x) {
  Gen2Network changed = network();
  changed.destination = x.in.u8();
  return gen2::persisted(set_network(changed));
}

}  // namespace vantorsim
