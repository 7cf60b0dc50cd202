// The folders a benchmark's libraries write to: settings, port locks and
// simulated USB devices all go to one temporary folder that is removed when
// the process ends, so a run leaves nothing in the user's profile.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Made and pointed at by the environment on first use.
const std::string& scratch_folder();

// The "TCP Port" setting both libraries connect with.
void write_tcp_port_setting(uint16_t port);

}  // namespace bench
