// Every thread and process of the user that works a port meets in one
// process-shared, robust mutex that lives in the port's lock file, mapped
// into memory.  Taking it and giving it back costs no system call while
// nobody else holds it; a waiter sleeps in the kernel until the holder lets
// go, and a holder that dies hands it to the next waiter at once
// (EOWNERDEAD).  The mutex knows its holder by thread id, so a forked child,
// whose threads have ids of their own, waits for a turn its parent holds
// like any other process would.  It orders the threads of one process as
// well, so no second, in-process lock is needed.
//
// A file's contents are trusted only while someone who checked them keeps
// it open, so every process holds a shared open-file-description lock on the
// file for as long as it has the file mapped.  Whoever gets the lock
// exclusively is therefore alone with the file: nobody holds or waits on
// the mutex, as anyone who could would keep the shared lock.  It rebuilds
// the file from nothing, whatever its size or contents were (a file left by
// a process killed half-way, by an older layout, by anything else), and
// turns its exclusive lock into a shared one without letting go.  Whoever
// cannot get it exclusively takes it shared and uses the file only if it
// holds this layout; a file in another layout that somebody still uses is
// waited on like a holder.  The kernel drops these locks when their process
// dies, so a dead process never keeps a file from being rebuilt.
//
// A forked child would share its parent's descriptions, so it drops its
// copies and opens its own on first use.
#include "platform/port_lock.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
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
constexpr uint32_t kMagic = 0x6b636f6c;
// Another size of the mutex (another word size, another C library) is
// another layout.
constexpr uint32_t kLayout = 1u << 16 | sizeof(pthread_mutex_t);

// The lock file's contents.
struct SharedLock {
  uint32_t magic;  // stored last, once the mutex is ready
  uint32_t layout;
  pthread_mutex_t mutex;
};

struct PortLock {
  std::timed_mutex opening;  // one thread opens and maps the file
  std::atomic<SharedLock*> shared{nullptr};
  int fd = -1;
};

PortLock g_locks[kTransports][kPorts];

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

int set_file_lock(int fd, short type) {
  struct flock request {};
  request.l_type = type;
  request.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &request);
}

bool held_by_another() { return errno == EAGAIN || errno == EACCES || errno == EINTR; }

SharedLock* map_file(int fd) {
  void* mapped = mmap(nullptr, sizeof(SharedLock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return mapped == MAP_FAILED ? nullptr : static_cast<SharedLock*>(mapped);
}

// Only under the exclusive file lock.  The file is emptied first, so
// nothing of what was there survives into the new mutex.
SharedLock* rebuild(int fd) {
  if (ftruncate(fd, 0) != 0 || ftruncate(fd, sizeof(SharedLock)) != 0) return nullptr;
  SharedLock* shared = map_file(fd);
  if (shared == nullptr) return nullptr;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  int failed = pthread_mutex_init(&shared->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  if (failed != 0) {
    munmap(shared, sizeof *shared);
    return nullptr;
  }
  shared->layout = kLayout;
  __atomic_store_n(&shared->magic, kMagic, __ATOMIC_RELEASE);
  return shared;
}

// Only under a file lock, which keeps every rebuilder out.
bool holds_our_layout(int fd) {
  struct stat info {};
  uint32_t head[2] = {};
  return fstat(fd, &info) == 0 && info.st_size == sizeof(SharedLock) &&
         pread(fd, head, sizeof head, 0) == sizeof head && head[0] == kMagic &&
         head[1] == kLayout;
}

// Ends holding the file lock shared, with the file mapped at `*shared`.
// The file is out of reach only while another process rebuilds it, while a
// process of the former design (which locked the file exclusively for each
// transaction) works the port, or while processes of another layout use
// it: look again every millisecond until the deadline.
LockResult attach(int fd, int64_t deadline_ms, SharedLock** shared) {
  for (;;) {
    if (set_file_lock(fd, F_WRLCK) == 0) {
      *shared = rebuild(fd);
      if (*shared != nullptr && set_file_lock(fd, F_RDLCK) == 0) return LockResult::Acquired;
      if (*shared != nullptr) munmap(*shared, sizeof **shared);
      set_file_lock(fd, F_UNLCK);
      return LockResult::Failed;
    }
    if (!held_by_another()) return LockResult::Failed;
    if (set_file_lock(fd, F_RDLCK) == 0) {
      if (holds_our_layout(fd) && (*shared = map_file(fd)) != nullptr) return LockResult::Acquired;
      set_file_lock(fd, F_UNLCK);
    } else if (!held_by_another()) {
      return LockResult::Failed;
    }
    int64_t left = deadline_ms - monotonic_ms();
    if (left <= 0) return LockResult::TimedOut;
    sleep_ms(left < kPollIntervalMs ? left : kPollIntervalMs);
  }
}

// Once per process and port; afterwards only an atomic load.
LockResult attach_once(PortLock& lock, LockTransport transport, unsigned port,
                       int64_t deadline_ms) {
  if (lock.shared.load(std::memory_order_acquire) != nullptr) return LockResult::Acquired;
  std::unique_lock<std::timed_mutex> guard(
      lock.opening, std::chrono::milliseconds(deadline_ms - monotonic_ms()));
  if (!guard.owns_lock()) return LockResult::TimedOut;
  if (lock.shared.load(std::memory_order_relaxed) != nullptr) return LockResult::Acquired;
  int fd = open_lock_file(transport, port);
  if (fd < 0) return LockResult::Failed;
  SharedLock* shared = nullptr;
  LockResult result = attach(fd, deadline_ms, &shared);
  if (result != LockResult::Acquired) {
    close(fd);
    return result;
  }
  lock.fd = fd;
  lock.shared.store(shared, std::memory_order_release);
  return LockResult::Acquired;
}

timespec monotonic_after(int timeout_ms) {
  timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t nanoseconds = now.tv_nsec + int64_t{timeout_ms % 1000} * 1000000;
  now.tv_sec += timeout_ms / 1000 + nanoseconds / 1000000000;
  now.tv_nsec = nanoseconds % 1000000000;
  return now;
}

// A holder that died leaves the mutex to us inconsistent; what it guarded
// is the port's turn only, which needs no repair, so we declare it
// consistent and go on.  Should we die before that, the next waiter is told
// of our death in turn.  ENOTRECOVERABLE would need a holder that let go of
// an inconsistent mutex, which this code never does; it fails the command,
// and the file is rebuilt once no process has it open.
LockResult lock_mutex(pthread_mutex_t& mutex, const timespec& deadline) {
  int error = pthread_mutex_clocklock(&mutex, CLOCK_MONOTONIC, &deadline);
  if (error == EOWNERDEAD && pthread_mutex_consistent(&mutex) != 0) {
    pthread_mutex_unlock(&mutex);
    return LockResult::Failed;
  }
  if (error == 0 || error == EOWNERDEAD) return LockResult::Acquired;
  return error == ETIMEDOUT ? LockResult::TimedOut : LockResult::Failed;
}

}  // namespace

LockResult acquire_port_lock(LockTransport transport, unsigned port, int timeout_ms) {
  if (port >= kPorts) return LockResult::Failed;
  PortLock& lock = g_locks[static_cast<int>(transport)][port];
  const timespec deadline = monotonic_after(timeout_ms);
  const int64_t deadline_ms = int64_t{deadline.tv_sec} * 1000 + deadline.tv_nsec / 1000000;
  LockResult attached = attach_once(lock, transport, port, deadline_ms);
  if (attached != LockResult::Acquired) return attached;
  return lock_mutex(lock.shared.load(std::memory_order_acquire)->mutex, deadline);
}

void release_port_lock(LockTransport transport, unsigned port) {
  PortLock& lock = g_locks[static_cast<int>(transport)][port];
  pthread_mutex_unlock(&lock.shared.load(std::memory_order_relaxed)->mutex);
}

void close_port_locks() {
  // Also the child's side of fork(): the parent keeps its descriptions and
  // with them its shared file locks.
  for (auto& transport : g_locks) {
    for (PortLock& lock : transport) {
      SharedLock* shared = lock.shared.exchange(nullptr);
      if (shared != nullptr) munmap(shared, sizeof *shared);
      if (lock.fd >= 0) close(lock.fd);
      lock.fd = -1;
    }
  }
}

namespace {
[[maybe_unused]] const bool g_child_opens_its_own =
    pthread_atfork(nullptr, nullptr, close_port_locks) == 0;
}  // namespace

}  // namespace linkwerk::platform
