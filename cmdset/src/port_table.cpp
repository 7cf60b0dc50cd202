/*
 * Holds the process's ports and looks them up by bounds-checked number.
 */
#include "port_table.h"

namespace linkwerk {
namespace {

Port g_ports[kPortCount];

}  // namespace

Port* port_entry(unsigned port) { return port < kPortCount ? &g_ports[port] : nullptr; }

}  // namespace linkwerk
