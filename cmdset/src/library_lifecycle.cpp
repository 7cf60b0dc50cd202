// What the library does when a process loads and unloads it.  The port lock
// files are opened on first use instead, so a process that never talks to a
// controller (one that only looks up error texts) leaves no trace.
#include "settings.h"
#include "tkcmdset.h"

namespace linkwerk {
namespace {

constexpr uint16_t kLibraryVersion = 0x0200;

// Failures are not reported to the loader: the library stays usable, and
// settings problems show up as statuses of the calls that need them.
__attribute__((constructor)) void on_load() {
  if (!open_settings_key(SettingsKey::Toolkit)) return;
  char unused[kSettingStringSize];
  read_setting_string("ErrorCodesFile", ".\\ecodes.ini", unused);
}

// Sockets, HID devices and port locks stay as they are: the process is going
// away, and the system closes them with it.  A lock in particular may still
// be held by another thread in the middle of a command; the system lets go
// of it when that thread ends, and hands it to a waiting process.
__attribute__((destructor)) void on_unload() { close_settings_key(); }

}  // namespace
}  // namespace linkwerk

extern "C" TKCMDSET_API uint16_t tkcmdset_get_dll_version(void) {
  return linkwerk::kLibraryVersion;
}
