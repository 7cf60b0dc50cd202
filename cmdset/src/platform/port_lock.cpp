// Two layers: a timed mutex orders the threads of this process, then an
// open-file-description lock on a per-port file orders the processes.  One
// descriptor per port is enough because only the thread holding the mutex
// touches it.  The descriptors are opened on first use and kept, so a
// transaction does no path work and no allocation.  A forked child would
// share its parent's descriptions, and with them every lock the parent
// holds, so the child drops them and opens its own.
#include "platform/port_lock.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/clock.h"
#include "platform/home_folder.h"

namespace linkwerk::platform {
namespace {

constexpr unsigned kPorts = 50;
constexpr int kTransports = 2;
constexpr int64_t kPollIntervalMs = 1;

struct PortLock {
  std::timed_mutex threads;
  std::atomic<int> fd{-1};
};

PortLock g_locks[kTransports][kPorts];
std::mutex g_open_mutex;

// The folder must be ours and closed to everyone else: anybody who can
// write to it could hold our locks or swap the files under us.  A symlink is
// judged by the folder it leads to, so a runtime folder reached through one
// is as good as the folder itself.
bool private_folder(const char* path) {
  char resolved[PATH_MAX];
  struct stat info {};
  return realpath(path, resolved) != nullptr && stat(resolved, &info) == 0 &&
         S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

bool make_private_folder(const char* path) {
  if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
  return private_folder(path);
}

// $XDG_RUNTIME_DIR/linkwerk; without it the system's per-user runtime folder,
// else a folder in the user's home.  Never a shared folder such as /tmp:
// another user could create our name there first and lock us out.  The
// runtime folder itself is checked too: a world-writable one would make the
// private folder inside it pointless.
bool lock_folder(char (&path)[PATH_MAX]) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  char system_runtime[64];
  std::snprintf(system_runtime, sizeof system_runtime, "/run/user/%ld",
                static_cast<long>(getuid()));
  if (runtime == nullptr || runtime[0] != '/') {
    struct stat info {};
    runtime = stat(system_runtime, &info) == 0 ? system_runtime : nullptr;
  }
  if (runtime == nullptr) return home_path("/.linkwerk-locks", path) && make_private_folder(path);
  if (!private_folder(runtime)) return false;
  int n = std::snprintf(path, sizeof path, "%s/linkwerk", runtime);
  return n > 0 && static_cast<size_t>(n) < sizeof path && make_private_folder(path);
}

int open_lock_file(LockTransport transport, unsigned port) {
  char folder[PATH_MAX];
  if (!lock_folder(folder)) return -1;
  char path[PATH_MAX + 32];
  std::snprintf(path, sizeof path, "%s/%s_sema_%u", folder,
                transport == LockTransport::Usb ? "USB" : "TCP", port);
  return open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int lock_fd(LockTransport transport, unsigned port) {
  std::atomic<int>& slot = g_locks[static_cast<int>(transport)][port].fd;
  int fd = slot.load(std::memory_order_acquire);
  if (fd >= 0) return fd;
  std::lock_guard<std::mutex> guard(g_open_mutex);
  fd = slot.load(std::memory_order_relaxed);
  if (fd < 0) {
    fd = open_lock_file(transport, port);
    if (fd >= 0) slot.store(fd, std::memory_order_release);
  }
  return fd;
}

int set_file_lock(int fd, short type) {
  struct flock request {};
  request.l_type = type;
  request.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &request);
}

// Another process holds the file: look again every millisecond until the
// deadline.  The kernel has no timed wait for these locks.
LockResult lock_file_until(int fd, int64_t deadline_ms) {
  for (;;) {
    if (set_file_lock(fd, F_WRLCK) == 0) return LockResult::Acquired;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) return LockResult::Failed;
    int64_t left = deadline_ms - monotonic_ms();
    if (left <= 0) return LockResult::TimedOut;
    sleep_ms(left < kPollIntervalMs ? left : kPollIntervalMs);
  }
}

}  // namespace

LockResult acquire_port_lock(LockTransport transport, unsigned port, int timeout_ms) {
  if (port >= kPorts) return LockResult::Failed;
  PortLock& lock = g_locks[static_cast<int>(transport)][port];
  const int64_t deadline_ms = monotonic_ms() + timeout_ms;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  if (!lock.threads.try_lock_until(deadline)) return LockResult::TimedOut;
  int fd = lock_fd(transport, port);
  LockResult result = fd < 0 ? LockResult::Failed : lock_file_until(fd, deadline_ms);
  if (result != LockResult::Acquired) lock.threads.unlock();
  return result;
}

void release_port_lock(LockTransport transport, unsigned port) {
  PortLock& lock = g_locks[static_cast<int>(transport)][port];
  set_file_lock(lock.fd.load(std::memory_order_relaxed), F_UNLCK);
  lock.threads.unlock();
}

void close_port_locks() {
  // Also the child's side of fork(): the parent keeps its descriptions.
  for (auto& transport : g_locks) {
    for (PortLock& lock : transport) {
      int fd = lock.fd.exchange(-1);
      if (fd >= 0) close(fd);
    }
  }
}

namespace {
[[maybe_unused]] const bool g_child_opens_its_own =
    pthread_atfork(nullptr, nullptr, close_port_locks) == 0;
}  // namespace

}  // namespace linkwerk::platform
