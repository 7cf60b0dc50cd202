// Opening and closing ports.
#include <cstring>

#include "kdx8.h"
#include "ports.h"
#include "tcp_transport.h"
#include "usb_transport.h"

namespace {

constexpr size_t kMaxProductLength = 125;

// A usable name has 1 to 125 bytes. The scan stops after 126, so a longer string is rejected
// without being walked to its end.
bool product_usable(const char* product) {
  if (product == nullptr) return false;
  size_t length = strnlen(product, kMaxProductLength + 1);
  return length >= 1 && length <= kMaxProductLength;
}

}  // namespace

using namespace kadrelwire;

extern "C" {

KDX8_API uint16_t kdx8_init_ex(uint8_t port, const char* product, const char* serial) {
  if (port_entry(port) == nullptr) return KDX8_INVALID_PORT_ERR;
  if (!product_usable(product)) return KDX8_INVALID_ARGUMENT_ERR;
  PortLockGuard lock(port);
  if (lock.status() != KDX8_OK) return lock.status();
  // The arguments are checked before this point, so a bad call keeps the current connection, but
  // an open that fails afterwards has already given it up.
  close_connection(lock.port());
  return usb_open(lock.port(), port, product, serial);
}

KDX8_API uint16_t kdx8_connect(uint8_t port, const char* /*reserved*/, const char* host) {
  if (port_entry(port) == nullptr) return KDX8_INVALID_PORT_ERR;
  if (host == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  PortLockGuard lock(port);
  if (lock.status() != KDX8_OK) return lock.status();
  close_connection(lock.port());
  return tcp_open(lock.port(), host);
}

// An invalid port needs no check of its own, as the guard reports it. The status must be tested
// before port(), which dereferences a null pointer when the lock wasn't obtained.
KDX8_API uint16_t kdx8_shutdown(uint8_t port) {
  PortLockGuard lock(port);
  if (lock.status() != KDX8_OK) return lock.status();
  close_connection(lock.port());
  return KDX8_OK;
}

}  // extern "C"
