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
#include "usb_transport.h"

namespace fuzz {

constexpr uint8_t kKadrelwirePort = 0;
constexpr const char* kKadrelwireProduct = "Orv Vantor 58 Controller";

// The library reads whole frames until one is bad, a rejection or carries
// the request's sequence number; after stale frames alone, or a frame cut
// short, it waits for more.
inline bool kadrelwire_waits_after(uint8_t sequence, const uint8_t* frames, size_t length) {
  constexpr size_t kFrame = kadrelwire::kResponseFrame;
  for (size_t at = 0; at + kFrame <= length; at += kFrame) {
    kadrelwire::Response response;
    if (kadrelwire::parse_response(frames + at, &response) != kadrelwire::ResponseCheck::Ok) {
      return false;
    }
    const bool rejection = response.sequence == kadrelwire::kRejectSequence &&
                           response.opcode == kadrelwire::kRejectOpcode;
    if (rejection || response.sequence == sequence) return false;
  }
  return true;
}

// The request frame's sequence is its byte 3.
inline bool kadrelwire_tcp_waits(const Bytes& request, const Bytes& reply) {
  return request.size() > 3 && kadrelwire_waits_after(request[3], reply.data(), reply.size());
}

// USB carries the frames inside reports, after the report ID; a report of
// another length or ID is refused without reading further.
inline bool kadrelwire_usb_waits(const Bytes& request, const Bytes& reply) {
  if (request.size() <= 4 || reply.size() < 1 + kadrelwire::kResponseFrame) return false;
  if (reply[0] != kadrelwire::kReportId) return false;
  return kadrelwire_waits_after(request[4], reply.data() + 1, kadrelwire::kResponseFrame);
}

inline uint16_t run_kadrelwire_tcp(const Call& call, Responder& responder) {
  // Never destroyed: its thread waits for the next connection until exit.
  static StreamPeer& peer = *new StreamPeer(kadrelwire_tcp_waits);
  kadrelwire::Port* port = kadrelwire::port_entry(kKadrelwirePort);
  port->transport = kadrelwire::Transport::Tcp;
  port->socket = peer.begin(responder);
  port->last_sequence = 0;
  uint16_t status = call.run(kKadrelwirePort);
  port->transport = kadrelwire::Transport::None;
  port->socket = -1;
  peer.end();
  return status;
}

inline HidPeer& kadrelwire_usb_device() {
  static HidPeer* device = [] {
    auto* peer =
        new HidPeer(private_folder() + "/hid/kadrelwire",
                    hid_identity(KDX8_USB_VENDOR_ID, KDX8_USB_PRODUCT_ID, kKadrelwireProduct),
                    kadrelwire_usb_waits);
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
