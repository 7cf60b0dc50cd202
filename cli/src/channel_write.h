// Writing an output's settings as the desktop program's Program does, and
// telling the user what the controller kept of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"
#include "controller.h"
#include "vantorlib.h"

namespace vantorctl {

// The exit status of a write whose settings the controller kept otherwise
// than asked.
constexpr int kExitAdjusted = 3;

// Writes the active settings and, with store_default, the stored default
// too, as the controller's generation takes them.  0 or the failure, with
// what failed in *step.
uint16_t write_channel(const Controller& c, uint8_t output, const ChannelConfig& config,
                       bool store_default, std::string* step);

struct OutputSettings {
  uint8_t output = 0;
  ChannelConfig config{};
};

// The end of set and program, once every check has passed: with --dry-run
// prints what would be written; otherwise writes each output, reads it
// back, says on stderr where the controller keeps something else and
// prints (with --json) what it keeps.  The exit status: kExitAdjusted for
// a difference unless --accept-adjusted.
int write_and_read_back(const Controller& c, const Invocation& in,
                        const std::vector<OutputSettings>& outputs, bool store_default);

}  // namespace vantorctl
