// Running a linkwerk export against a responder, over TCP (a socket pair in
// port 0's table entry) or over USB (port 0 opened on a HidPeer).  Header
// only: it reaches into the library's port table, which only a target that
// links the library's own sources can see.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "call_table.h"
#include "command_table.h"
#include "fuzz_environment.h"
#include "hid_peer.h"
#include "port_table.h"
#include "stream_peer.h"
#include "tkcmdset.h"
#include "transaction.h"

namespace fuzz {

constexpr uint8_t kLinkwerkPort = 0;
constexpr const char* kLinkwerkProduct = "Orv Vantor 58 Controller";

// The library reads a frame's header, then as many bytes as the command
// table gives for its opcode (an error response: its status), then the
// check byte; an opcode it does not know ends the frame at the header.
inline bool linkwerk_tcp_waits(const Bytes&, const Bytes& reply) {
  if (reply.size() < 2) return true;
  size_t frame = 2;
  if (reply[1] == linkwerk::kErrorResponseMarker) {
    frame = 2 + 2 + 1;
  } else if (const linkwerk::CommandLengths* lengths = linkwerk::find_command_lengths(reply[1])) {
    frame = 2 + size_t{lengths->response} + 1;
  }
  return reply.size() < frame;
}

// One report answers one request.
inline bool linkwerk_usb_waits(const Bytes&, const Bytes&) { return false; }

inline uint16_t run_linkwerk_tcp(const Call& call, Responder& responder) {
  // Never destroyed: its thread waits for the next connection until exit.
  static StreamPeer& peer = *new StreamPeer(linkwerk_tcp_waits);
  linkwerk::Port* port = linkwerk::port_entry(kLinkwerkPort);
  port->transport = linkwerk::Transport::Tcp;
  port->socket = peer.begin(responder);
  port->tcp = linkwerk::new_tcp_stream_state();
  uint16_t status = call.run(kLinkwerkPort);
  port->socket = -1;
  peer.end();
  return status;
}

// The device and the open port last for the process: opening costs an
// enumeration, and the library keeps nothing between calls but the handle.
inline HidPeer& linkwerk_usb_device() {
  static HidPeer* device = [] {
    auto* peer = new HidPeer(private_folder() + "/hid/linkwerk",
                             hid_identity(0x0483, 0x5A3C, kLinkwerkProduct), linkwerk_usb_waits);
    uint16_t status = tkcmdset_init_ex(kLinkwerkPort, kLinkwerkProduct, nullptr);
    if (status != 0) {
      std::fprintf(stderr, "cannot open the simulated USB device: %u\n", status);
      std::abort();
    }
    return peer;
  }();
  return *device;
}

inline uint16_t run_linkwerk_usb(const Call& call, Responder& responder) {
  HidPeer& device = linkwerk_usb_device();
  device.set_responder(&responder);
  uint16_t status = call.run(kLinkwerkPort);
  device.set_responder(nullptr);
  return status;
}

}  // namespace fuzz
