// Closing a port's connection, shared by shutdown and by re-opening.
#pragma once

#include "port_table.h"

namespace linkwerk {

// Closes the HID device, if any, and marks the slot closed.
void close_usb_port(Port& entry);

}  // namespace linkwerk
