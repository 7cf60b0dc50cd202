// Locks that give the processes and threads of the user turns on one
// controller.  A lock is named after what a port reaches (a TCP address and
// port, a USB device), so clients of one controller take turns while
// clients of different controllers never wait for each other.  A holder
// that dies hands the lock to the next caller at once.  While nobody else
// holds it, taking and giving back a lock makes no system call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace linkwerk::platform {

enum class LockTransport { Usb = 0, Tcp = 1 };

enum class LockResult { Acquired, TimedOut, Failed };

constexpr size_t kLockNameSize = 160;

// What a port's commands are ordered by, fixed when the port is opened.
// Each naming gets a new serial, so a port's lock follows its reopening; 0
// is a port that was never opened, whose commands need no turn.
struct LockName {
  char text[kLockNameSize] = "";
  uint32_t serial = 0;
};

// address in network byte order.
void name_tcp_lock(uint32_t address, uint16_t tcp_port, LockName* name);
// serial may be null or empty: the device's path names it then.
void name_usb_lock(const char* path, const wchar_t* serial, LockName* name);

struct SharedLock;

// Waits at most timeout_ms for the turn on `name`, which `port` reaches.
// Acquired sets *held (null for a name of serial 0: no turn was needed).
// Failed: no lock can be had for another reason than another holder; the
// folder note says why.
LockResult acquire_port_lock(unsigned port, const LockName& name, int timeout_ms,
                             SharedLock** held);

void release_port_lock(SharedLock* held);

// Holds a turn from construction to the end of its scope, so every way out
// of a transaction gives it back.  Check result() before using the port.
class PortLockGuard {
 public:
  PortLockGuard(unsigned port, const LockName& name, int timeout_ms)
      : result_(acquire_port_lock(port, name, timeout_ms, &held_)) {}
  ~PortLockGuard() {
    if (result_ == LockResult::Acquired) release_port_lock(held_);
  }
  PortLockGuard(const PortLockGuard&) = delete;
  PortLockGuard& operator=(const PortLockGuard&) = delete;

  LockResult result() const { return result_; }

 private:
  SharedLock* held_ = nullptr;
  LockResult result_;
};

}  // namespace linkwerk::platform
