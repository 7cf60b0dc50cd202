// Closing a port on whichever transport it uses now.
#include "port_table.h"
#include "tkcmdset.h"
#include "transport.h"

extern "C" TKCMDSET_API uint16_t tkcmdset_shutdown(uint8_t port) {
  using namespace linkwerk;
  Port* entry = port_entry(port);
  if (entry == nullptr) return TKUSB_INVALID_PORT_ERR;
  return transport_of(*entry).close(*entry);
}
