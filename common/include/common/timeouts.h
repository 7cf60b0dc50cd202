// The time-outs both controller generations are driven with.  How each
// library spends a time-out (one budget per exchange, or one per wait) is
// its own; the lengths are the controllers'.
#pragma once

namespace common {

// Most commands.
constexpr int kStandardTimeoutMs = 4000;
// Commands that change a pulse or the supply: the controller settles its
// output before it answers.
constexpr int kSupplyTimeoutMs = 5000;
// Diagnostics and special functions.
constexpr int kLongTimeoutMs = 6000;
// The longest a command waits for its turn on a port another thread or
// process is using.
constexpr int kPortLockTimeoutMs = 2000;

}  // namespace common
