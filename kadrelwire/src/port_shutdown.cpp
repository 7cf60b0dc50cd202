// Closing a port on whichever transport it uses now.
#include "kdx8.h"
#include "ports.h"

extern "C" KDX8_API uint16_t kdx8_shutdown(uint8_t port) {
  using namespace kadrelwire;
  PortLockGuard lock(port);
  if (lock.status() != KDX8_OK) return lock.status();
  close_connection(lock.port());
  return KDX8_OK;
}
