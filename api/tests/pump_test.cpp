/*
 * Checks how long pump_delay waits, how often it calls the hook meanwhile, and that a nonzero
 * answer from the hook ends the wait with TKTIME_ABORT_ERR. Tests that need a hook pass
 * set_pump_hook a HookState on their own stack, and the hook counts its calls there. The fixture
 * unsets the hook after each test.
 */
#include "pump.h"

#include <gtest/gtest.h>

#include <chrono>

#include <tkcmdset.h>

namespace vantorlib {
namespace {

using Clock = std::chrono::steady_clock;

long elapsed_ms(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

struct HookState {
  int calls = 0;
  int quit_after = -1;  // call number on which the client says it is quitting
};

int count_and_maybe_quit(void* context) {
  auto* state = static_cast<HookState*>(context);
  ++state->calls;
  // Calls are counted from 1, so the default of -1 never asks to quit.
  return state->calls == state->quit_after ? 1 : 0;
}

class PumpDelay : public ::testing::Test {
 protected:
  // The HookState is gone once the test body returns; a hook left set would write through a
  // dangling pointer.
  void TearDown() override { set_pump_hook(nullptr, nullptr); }
};

TEST_F(PumpDelay, WithoutHookSleepsTheWholeTime) {
  const auto start = Clock::now();
  EXPECT_EQ(pump_delay(300), 0);
  const long waited = elapsed_ms(start);
  EXPECT_GE(waited, 300);
  EXPECT_LT(waited, 1500);
}

TEST_F(PumpDelay, HookKeepsBeingCalledWhileWaiting) {
  HookState state;
  set_pump_hook(count_and_maybe_quit, &state);
  const auto start = Clock::now();
  EXPECT_EQ(pump_delay(300), 0);
  EXPECT_GE(elapsed_ms(start), 300);
  EXPECT_GT(state.calls, 5);
}

TEST_F(PumpDelay, QuittingClientEndsTheWaitAtOnce) {
  HookState state;
  state.quit_after = 3;
  set_pump_hook(count_and_maybe_quit, &state);
  const auto start = Clock::now();
  EXPECT_EQ(pump_delay(2000), TKTIME_ABORT_ERR);
  EXPECT_LT(elapsed_ms(start), 1000);
  EXPECT_EQ(state.calls, 3);  // events before the quit were processed, none after
}

}  // namespace
}  // namespace vantorlib
