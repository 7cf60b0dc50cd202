/*
 * Makes a fresh directory for USB sockets and points the environment variable at it for the
 * object's lifetime. Nested objects must end in reverse order, since each one puts back the value
 * it found.
 */
#include <ftw.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "vantorsim/hid_wire.h"
#include "vantorsim/simulator.h"

namespace vantorsim {

namespace {

constexpr const char* kVariable = hidwire::kDirectoryVariable;

// FTW_DEPTH delivers a directory after its contents, when remove() can succeed on it.
int remove_entry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

}  // namespace

ScopedHidDirectory::ScopedHidDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vantorsim-hid-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = pattern;
  // An empty value counts as set and is restored as such.
  if (const char* previous = std::getenv(kVariable)) {
    previous_ = previous;
    had_previous_ = true;
  }
  ::setenv(kVariable, path_.c_str(), 1);
}

ScopedHidDirectory::~ScopedHidDirectory() {
  if (had_previous_) {
    ::setenv(kVariable, previous_.c_str(), 1);
  } else {
    ::unsetenv(kVariable);
  }
  ::nftw(path_.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
}

}  // namespace vantorsim
