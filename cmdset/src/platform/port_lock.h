// Per-port, per-transport locks shared by every thread and process of the
// user.  A holder that dies hands the lock to the next caller at once, so a
// crashed client never locks the others out of a port.  While nobody else
// holds a port, taking and giving back its lock makes no system call.
#pragma once

namespace linkwerk::platform {

enum class LockTransport { Usb = 0, Tcp = 1 };

enum class LockResult { Acquired, TimedOut, Failed };

// Waits at most timeout_ms.  Failed: the lock file cannot be opened or
// locked for a reason other than another holder.
LockResult acquire_port_lock(LockTransport transport, unsigned port, int timeout_ms);

// Only after Acquired.
void release_port_lock(LockTransport transport, unsigned port);

// At unload.  No lock may be held.
void close_port_locks();

// Holds a port's lock from construction to the end of its scope, so every
// way out of a transaction gives it back.  Check result() before using the
// port: the lock is held only when it is Acquired.
class PortLockGuard {
 public:
  PortLockGuard(LockTransport transport, unsigned port, int timeout_ms)
      : transport_(transport), port_(port),
        result_(acquire_port_lock(transport, port, timeout_ms)) {}
  ~PortLockGuard() {
    if (result_ == LockResult::Acquired) release_port_lock(transport_, port_);
  }
  PortLockGuard(const PortLockGuard&) = delete;
  PortLockGuard& operator=(const PortLockGuard&) = delete;

  LockResult result() const { return result_; }

 private:
  LockTransport transport_;
  unsigned port_;
  LockResult result_;
};

}  // namespace linkwerk::platform
