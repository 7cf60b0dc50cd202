// Running a kadrelwire export against a responder, over TCP (a socket pair
// in port 0's table entry) or over USB (port 0 opened on a HidPeer).  Every
// call starts from sequence number 0, so that an input means the same on
// every run.  Header only: it reaches into the library's port table.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "call_table.h"
#include "fuzz_environment.h"
#include "frame.h"
#include "hid_peer.h"
#include "kdx8.h"
#include "ports.h"
#include "stream_peer.h"

namespace fuzz {

constexpr uint8_t kKadrelwirePort = 0;
constexpr const char* kKadrelwireProduct = "Orv Vantor 58 Controller";

// The library reads whole frames until one carries the request's sequence
// number (or is bad); a reply that cannot end that way would leave it waiting.
inline bool kadrelwire_tcp_waits(const Bytes& request, const Bytes& reply) {
  constexpr size_t kFrame = kadrelwire::kResponseFrame;
  if (reply.empty() || reply.size() % kFrame != 0 || request.size() < 4) return true;
  return reply[reply.size() - kFrame + 1] != request[3];
}

inline uint16_t run_kadrelwire_tcp(const Call& call, Responder& responder) {
  StreamPeer peer(responder, kadrelwire_tcp_waits);
  kadrelwire::Port* port = kadrelwire::port_entry(kKadrelwirePort);
  port->transport = kadrelwire::Transport::Tcp;
  port->socket = peer.library_socket();
  port->last_sequence = 0;
  uint16_t status = call.run(kKadrelwirePort);
  port->transport = kadrelwire::Transport::None;
  port->socket = -1;  // the peer closes it
  return status;
}

inline HidPeer& kadrelwire_usb_device() {
  static HidPeer* device = [] {
    auto* peer = new HidPeer(private_folder() + "/hid/kadrelwire",
                             hid_identity(KDX8_USB_VENDOR_ID, KDX8_USB_PRODUCT_ID,
                                          kKadrelwireProduct));
    uint16_t status = kdx8_init_ex(kKadrelwirePort, kKadrelwireProduct, nullptr);
    if (status != KDX8_OK) {
      std::fprintf(stderr, "cannot open the simulated USB device: %u\n", status);
      std::abort();
    }
    return peer;
  }();
  return *device;
}

inline uint16_t run_kadrelwire_usb(const Call& call, Responder& responder) {
  HidPeer& device = kadrelwire_usb_device();
  device.set_responder(&responder);
  kadrelwire::port_entry(kKadrelwirePort)->last_sequence = 0;
  uint16_t status = call.run(kKadrelwirePort);
  device.set_responder(nullptr);
  return status;
}

}  // namespace fuzz
