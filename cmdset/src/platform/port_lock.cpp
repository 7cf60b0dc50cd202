// Every thread and process of the user that talks to one controller meets
// in one process-shared, robust mutex.  Taking and giving it back costs no
// system call while nobody else holds it; a waiter sleeps in the kernel
// until the holder lets go, and a holder that dies hands it to the next
// waiter at once (EOWNERDEAD).  The mutex knows its holder by thread id, so
// it orders the threads of one process too, and a forked child, whose
// threads have ids of their own, waits for a turn its parent holds.
//
// The mutex lives in a shared memory segment of its own, not in a file
// mapping: a segment cannot be shrunk or filled, so nothing anybody does to
// a file can take the mutex away from under a process (a truncated or
// deleted file would otherwise kill it with SIGBUS at its next command).
// The segment is marked for removal as soon as it is made, and goes with
// the last process that uses it; it is created private (no key another user
// could take first) and open to our user only.
//
// The lock file, in a private folder, only says which segment that is.
// Every process that uses the segment holds a shared open-file-description
// lock on the file for as long as it does, so whoever gets the file lock
// exclusively knows nobody uses the segment: it may make a new one when the
// recorded one is gone.  A valid record is used as it is; the file is only
// written when the segment is new.  The kernel drops these locks with their
// process, so a dead process never keeps a file from being taken over.
//
// Robust mutexes name their holder by thread id, which is only unique in
// one PID namespace; the record names the namespaces it was made in, and a
// process of others is refused instead of risking a hand-over to the wrong
// holder.
//
// Lock files carry the sticky bit, which tells the system's clean-up of
// runtime folders to leave them alone.  Should one still go away, or be
// shrunk, the processes that use it notice within a second (at their next
// command after that) and move to the file now at the path, or write the
// record back.
#include "platform/port_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "common/clock.h"
#include "platform/folder_note.h"
#include "platform/lock_folder.h"

namespace linkwerk::platform {

// Another size of the mutex (another word size, another C library) is
// another layout.
constexpr uint32_t kLayout = 2u << 16 | sizeof(pthread_mutex_t);

struct SharedLock {
  uint64_t nonce;  // the record's, so a reused segment id is not taken for ours
  uint32_t layout;
  pthread_mutex_t mutex;
};

namespace {

constexpr unsigned kPorts = 50;
constexpr uint32_t kMagic = 0x6b636f6c;
constexpr int64_t kPollIntervalMs = 1;
constexpr int64_t kFileCheckIntervalMs = 1000;

// The lock file's contents.
struct LockRecord {
  uint32_t magic;
  uint32_t layout;
  int32_t segment;
  uint32_t reserved;
  uint64_t nonce;
  uint64_t ipc_namespace;
  uint64_t pid_namespace;
};

struct PortSlot {
  pthread_mutex_t opening = PTHREAD_MUTEX_INITIALIZER;  // one thread attaches or checks
  std::atomic<uint32_t> serial{0};                      // of the name attached to
  std::atomic<SharedLock*> shared{nullptr};
  std::atomic<int64_t> next_check_ms{0};
  // Under `opening`:
  char name[kLockNameSize] = "";
  char path[PATH_MAX + kLockNameSize] = "";
  int fd = -1;  // holds the shared file lock while the segment is used
  dev_t device = 0;
  ino_t inode = 0;
  LockRecord record{};
  bool process_only = false;
};

PortSlot g_slots[kPorts];
std::atomic<uint32_t> g_last_serial{0};

// ---- names ------------------------------------------------------------

// A file name from any text: letters, digits, '.', '-' stay, every other
// byte becomes %XX, so two different controllers never share a name.  A
// text too long for the name is cut, which at worst makes two controllers
// take turns that need not.
void append_escaped(const char* text, size_t limit, LockName* name, size_t* used) {
  static const char kHex[] = "0123456789ABCDEF";
  for (; *text != '\0' && limit > 0; ++text, --limit) {
    auto c = static_cast<unsigned char>(*text);
    bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                 c == '.' || c == '-';
    if (*used + 4 >= sizeof name->text) break;
    if (plain) {
      name->text[(*used)++] = static_cast<char>(c);
    } else {
      name->text[(*used)++] = '%';
      name->text[(*used)++] = kHex[c >> 4];
      name->text[(*used)++] = kHex[c & 15];
    }
  }
  name->text[*used] = '\0';
}

void give_serial(LockName* name) { name->serial = ++g_last_serial; }

// ---- the file and the segment -----------------------------------------

int set_file_lock(int fd, short type) {
  struct flock request {};
  request.l_type = type;
  request.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &request);
}

bool held_by_another() { return errno == EAGAIN || errno == EACCES || errno == EINTR; }

uint64_t namespace_id(const char* which) {
  struct stat info {};
  return stat(which, &info) == 0 ? uint64_t{info.st_ino} : 0;
}

uint64_t fresh_nonce() {
  uint64_t nonce = 0;
  if (getrandom(&nonce, sizeof nonce, GRND_NONBLOCK) != sizeof nonce) {
    const auto now = static_cast<uint64_t>(common::monotonic_ns());
    nonce = now << 32 ^ now >> 32 ^ uint64_t(getpid());
  }
  return nonce | 1;
}

enum class Recorded { Usable, Missing, Foreign };

// The segment the record names, when it is still the one made for it.
Recorded attach_recorded(const LockRecord& record, const LockRecord& here, SharedLock** shared) {
  if (record.magic != kMagic || record.layout != kLayout) return Recorded::Missing;
  if (record.ipc_namespace != here.ipc_namespace || record.pid_namespace != here.pid_namespace) {
    return Recorded::Foreign;
  }
  shmid_ds info{};
  if (shmctl(record.segment, IPC_STAT, &info) != 0 || info.shm_perm.uid != geteuid() ||
      info.shm_perm.cuid != geteuid() || (info.shm_perm.mode & 0777) != 0600 ||
      info.shm_segsz != sizeof(SharedLock)) {
    return Recorded::Missing;
  }
  void* mapped = shmat(record.segment, nullptr, 0);
  if (mapped == reinterpret_cast<void*>(-1)) return Recorded::Missing;
  auto* lock = static_cast<SharedLock*>(mapped);
  if (__atomic_load_n(&lock->nonce, __ATOMIC_ACQUIRE) != record.nonce || lock->layout != kLayout) {
    shmdt(mapped);
    return Recorded::Missing;
  }
  *shared = lock;
  return Recorded::Usable;
}

bool read_record(int fd, LockRecord* record) {
  return pread(fd, record, sizeof *record, 0) == static_cast<ssize_t>(sizeof *record);
}

// Written whole, or the lock fails: a full folder must give a status, never
// a half-written record.
bool write_record(int fd, const LockRecord& record, const char* path) {
  struct stat info {};
  if (pwrite(fd, &record, sizeof record, 0) != static_cast<ssize_t>(sizeof record) ||
      fstat(fd, &info) != 0 ||
      (info.st_size != sizeof record && ftruncate(fd, sizeof record) != 0)) {
    note_folder_error(Folder::Locks, path, "cannot hold a lock file", errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

// Shared between processes, and handed over when its holder dies.  0 or
// the error.
int init_shared_mutex(pthread_mutex_t* mutex) {
  pthread_mutexattr_t attributes;
  int error = pthread_mutexattr_init(&attributes);
  if (error != 0) return error;
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  error = pthread_mutex_init(mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  return error;
}

// Only under the exclusive file lock.
bool make_segment(int fd, const char* path, LockRecord* record, SharedLock** shared) {
  int segment = shmget(IPC_PRIVATE, sizeof(SharedLock), IPC_CREAT | IPC_EXCL | 0600);
  if (segment < 0) {
    note_folder_error(Folder::Locks, path, "cannot have shared memory for a lock", errno);
    return false;
  }
  void* mapped = shmat(segment, nullptr, 0);
  shmctl(segment, IPC_RMID, nullptr);  // it goes with its last user
  if (mapped == reinterpret_cast<void*>(-1)) {
    note_folder_error(Folder::Locks, path, "cannot have shared memory for a lock", errno);
    return false;
  }
  auto* lock = static_cast<SharedLock*>(mapped);
  const int failed = init_shared_mutex(&lock->mutex);
  if (failed != 0) note_folder_error(Folder::Locks, path, "cannot have a lock made", failed);
  record->magic = kMagic;
  record->layout = kLayout;
  record->segment = segment;
  record->nonce = fresh_nonce();
  lock->layout = kLayout;
  __atomic_store_n(&lock->nonce, record->nonce, __ATOMIC_RELEASE);
  if (failed != 0 || !write_record(fd, *record, path)) {
    shmdt(mapped);
    return false;
  }
  *shared = lock;
  return true;
}

LockRecord this_process() {
  LockRecord here{};
  here.ipc_namespace = namespace_id("/proc/self/ns/ipc");
  here.pid_namespace = namespace_id("/proc/self/ns/pid");
  return here;
}

// Ends holding the file lock shared and the recorded segment attached.
// The file is out of reach only while another process makes the segment;
// look again every millisecond until the deadline.
LockResult join(int fd, const char* path, int64_t deadline_ms, LockRecord* record,
                SharedLock** shared) {
  const LockRecord here = this_process();
  for (;;) {
    LockRecord found{};
    if (set_file_lock(fd, F_WRLCK) == 0) {
      *record = here;
      bool usable =
          read_record(fd, &found) && attach_recorded(found, here, shared) == Recorded::Usable;
      if (usable) *record = found;
      if ((usable || make_segment(fd, path, record, shared)) && set_file_lock(fd, F_RDLCK) == 0) {
        return LockResult::Acquired;
      }
      set_file_lock(fd, F_UNLCK);
      return LockResult::Failed;
    }
    if (!held_by_another()) {
      note_folder_error(Folder::Locks, path, "cannot be locked", errno);
      return LockResult::Failed;
    }
    if (set_file_lock(fd, F_RDLCK) == 0) {
      Recorded state =
          read_record(fd, &found) ? attach_recorded(found, here, shared) : Recorded::Missing;
      if (state == Recorded::Usable) {
        *record = found;
        return LockResult::Acquired;
      }
      set_file_lock(fd, F_UNLCK);
      if (state == Recorded::Foreign) {
        note_folder(Folder::Locks, path,
                    "is in use by processes of another PID or IPC namespace, which cannot "
                    "share a lock with this one");
        return LockResult::Failed;
      }
    } else if (!held_by_another()) {
      note_folder_error(Folder::Locks, path, "cannot be locked", errno);
      return LockResult::Failed;
    }
    int64_t left = deadline_ms - common::monotonic_ms();
    if (left <= 0) return LockResult::TimedOut;
    common::sleep_ms(left < kPollIntervalMs ? left : kPollIntervalMs);
  }
}

int open_lock_file(const char* path) {
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    note_folder_error(Folder::Locks, path, "cannot be opened", errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    note_folder(Folder::Locks, path, "is not a lock file of this user");
    close(fd);
    return -1;
  }
  if ((info.st_mode & S_ISVTX) == 0) fchmod(fd, S_ISVTX | S_IRUSR | S_IWUSR);
  return fd;
}

// ---- a port's slot ----------------------------------------------------

void detach(PortSlot& slot) {
  SharedLock* shared = slot.shared.exchange(nullptr);
  if (shared != nullptr && slot.process_only) munmap(shared, sizeof *shared);
  if (shared != nullptr && !slot.process_only) shmdt(shared);
  if (slot.fd >= 0) close(slot.fd);
  slot.fd = -1;
  slot.name[0] = '\0';
}

// No private folder: memory shared with the children this process forks.
LockResult attach_process_only(PortSlot& slot) {
  void* mapped =
      mmap(nullptr, sizeof(SharedLock), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    note_folder_error(Folder::Locks, "", "could be found, and no memory for a lock", errno);
    return LockResult::Failed;
  }
  auto* lock = static_cast<SharedLock*>(mapped);
  if (int failed = init_shared_mutex(&lock->mutex)) {
    note_folder_error(Folder::Locks, "", "could be found, and no lock could be made", failed);
    munmap(mapped, sizeof(SharedLock));
    return LockResult::Failed;
  }
  slot.process_only = true;
  slot.shared.store(lock, std::memory_order_release);
  return LockResult::Acquired;
}

// The lock file at slot.path, joined; the segment it names becomes the
// slot's.  The one it replaces stays mapped: a thread may still hold it.
LockResult attach_file(PortSlot& slot, int64_t deadline_ms) {
  int fd = open_lock_file(slot.path);
  if (fd < 0) return LockResult::Failed;
  SharedLock* shared = nullptr;
  LockRecord record{};
  LockResult result = join(fd, slot.path, deadline_ms, &record, &shared);
  struct stat info {};
  if (result == LockResult::Acquired && fstat(fd, &info) != 0) result = LockResult::Failed;
  if (result != LockResult::Acquired) {
    if (shared != nullptr) shmdt(shared);
    close(fd);
    return result;
  }
  if (slot.fd >= 0) close(slot.fd);
  slot.fd = fd;
  slot.device = info.st_dev;
  slot.inode = info.st_ino;
  slot.record = record;
  slot.process_only = false;
  slot.shared.store(shared, std::memory_order_release);
  note_folder(Folder::Locks, slot.path, nullptr);
  return LockResult::Acquired;
}

LockResult attach(PortSlot& slot, const LockName& name, int64_t deadline_ms) {
  if (slot.shared.load(std::memory_order_relaxed) != nullptr &&
      std::strcmp(slot.name, name.text) == 0) {
    return LockResult::Acquired;  // the same controller again: same lock
  }
  detach(slot);
  char folder[PATH_MAX];
  LockFolder where = lock_folder(folder);
  if (where == LockFolder::Refused) return LockResult::Failed;
  LockResult result = LockResult::Failed;
  if (where == LockFolder::ProcessOnly) {
    result = attach_process_only(slot);
  } else {
    std::snprintf(slot.path, sizeof slot.path, "%s/%s", folder, name.text);
    result = attach_file(slot, deadline_ms);
  }
  if (result == LockResult::Acquired) std::snprintf(slot.name, sizeof slot.name, "%s", name.text);
  return result;
}

// The file still at its path and still saying what it said, or the slot
// follows what is there now.  Only under `opening`.
LockResult check_file(PortSlot& slot, int64_t deadline_ms) {
  if (slot.process_only) return LockResult::Acquired;
  struct stat info {};
  if (stat(slot.path, &info) != 0 || info.st_dev != slot.device || info.st_ino != slot.inode) {
    return attach_file(slot, deadline_ms);
  }
  LockRecord found{};
  if (!read_record(slot.fd, &found) || std::memcmp(&found, &slot.record, sizeof found) != 0) {
    write_record(slot.fd, slot.record, slot.path);
  }
  return LockResult::Acquired;
}

int64_t in_ms(const timespec& time) { return int64_t{time.tv_sec} * 1000 + time.tv_nsec / 1000000; }

// The slow path: the port's first command since it was opened, or its
// once-a-second look at the file.
LockResult refresh(PortSlot& slot, const LockName& name, const timespec& deadline) {
  if (pthread_mutex_clocklock(&slot.opening, CLOCK_MONOTONIC, &deadline) != 0) {
    return LockResult::TimedOut;
  }
  const int64_t deadline_ms = in_ms(deadline);
  const int64_t now_ms = common::monotonic_ms();
  LockResult result = LockResult::Acquired;
  if (slot.serial.load(std::memory_order_relaxed) != name.serial) {
    result = attach(slot, name, deadline_ms);
    if (result == LockResult::Acquired) slot.serial.store(name.serial, std::memory_order_release);
  } else if (now_ms >= slot.next_check_ms.load(std::memory_order_relaxed)) {
    result = check_file(slot, deadline_ms);
  }
  if (result == LockResult::Acquired) {
    slot.next_check_ms.store(now_ms + kFileCheckIntervalMs, std::memory_order_relaxed);
  }
  pthread_mutex_unlock(&slot.opening);
  return result;
}

// A holder that died leaves the mutex to us inconsistent; what it guarded
// is the controller's turn only, which needs no repair, so we declare it
// consistent and go on.  Should we die before that, the next waiter is told
// of our death in turn.
LockResult lock_mutex(pthread_mutex_t& mutex, const timespec& deadline) {
  int error = pthread_mutex_clocklock(&mutex, CLOCK_MONOTONIC, &deadline);
  if (error == EOWNERDEAD && pthread_mutex_consistent(&mutex) != 0) {
    pthread_mutex_unlock(&mutex);
    return LockResult::Failed;
  }
  if (error == 0 || error == EOWNERDEAD) return LockResult::Acquired;
  return error == ETIMEDOUT ? LockResult::TimedOut : LockResult::Failed;
}

// The slot may move to another segment while we wait for the old one (its
// file was replaced): whoever then gets the old one lets go and waits for
// the new.
LockResult lock_current(PortSlot& slot, const timespec& deadline, SharedLock** held) {
  for (;;) {
    SharedLock* shared = slot.shared.load(std::memory_order_acquire);
    if (shared == nullptr) return LockResult::Failed;
    LockResult result = lock_mutex(shared->mutex, deadline);
    if (result != LockResult::Acquired) return result;
    if (slot.shared.load(std::memory_order_acquire) == shared) {
      *held = shared;
      return LockResult::Acquired;
    }
    pthread_mutex_unlock(&shared->mutex);
  }
}

// A child forked while a thread of its parent attached or checked a slot
// inherits that slot's mutex locked, by a thread it does not have.  The
// slot's segment and file lock are the parent's too, and stay good: the
// child shares its parent's open files, and so its shared file lock.
void reset_in_child() {
  for (PortSlot& slot : g_slots) slot.opening = PTHREAD_MUTEX_INITIALIZER;
}

[[maybe_unused]] const bool g_child_resets = pthread_atfork(nullptr, nullptr, reset_in_child) == 0;

}  // namespace

void name_tcp_lock(uint32_t address, uint16_t tcp_port, LockName* name) {
  uint8_t byte[4];
  std::memcpy(byte, &address, sizeof byte);
  std::snprintf(name->text, sizeof name->text, "TCP_%u.%u.%u.%u_%u", byte[0], byte[1], byte[2],
                byte[3], tcp_port);
  give_serial(name);
}

// The serial number names a device wherever it is plugged in; a device
// without one is known by its path only.
void name_usb_lock(const char* path, const wchar_t* serial, LockName* name) {
  std::snprintf(name->text, sizeof name->text, "USB_");
  size_t used = 4;
  if (serial != nullptr && serial[0] != L'\0') {
    char narrow[kLockNameSize];
    size_t n = 0;
    for (; serial[n] != L'\0' && n + 1 < sizeof narrow; ++n) {
      narrow[n] = static_cast<char>(serial[n] < 128 ? serial[n] : '?');
    }
    narrow[n] = '\0';
    append_escaped("serial-", 7, name, &used);
    append_escaped(narrow, n, name, &used);
  } else {
    append_escaped(path != nullptr ? path : "", kLockNameSize, name, &used);
  }
  give_serial(name);
}

LockResult acquire_port_lock(unsigned port, const LockName& name, int timeout_ms,
                             SharedLock** held) {
  *held = nullptr;
  if (name.serial == 0) return LockResult::Acquired;
  if (port >= kPorts) return LockResult::Failed;
  PortSlot& slot = g_slots[port];
  const timespec deadline = common::monotonic_after(timeout_ms);
  if (slot.serial.load(std::memory_order_acquire) != name.serial ||
      in_ms(deadline) - timeout_ms >= slot.next_check_ms.load(std::memory_order_relaxed)) {
    LockResult refreshed = refresh(slot, name, deadline);
    if (refreshed != LockResult::Acquired) return refreshed;
  }
  return lock_current(slot, deadline, held);
}

void release_port_lock(SharedLock* held) {
  if (held != nullptr) pthread_mutex_unlock(&held->mutex);
}

}  // namespace linkwerk::platform
