/*
 * Builds one temporary directory tree per process, points the environment variables at its
 * subfolders and writes files into it. The first call to private_folder does the set-up, and
 * write_private_file goes through that call, so either may come first. A folder or file that
 * cannot be made ends the process with abort.
 */
#include "fuzz_environment.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz {
namespace {

// In memory where the system has a tmpfs for it: the file targets rewrite
// a file for every input, and a disk busy with other work slows them tenfold.
std::string base_folder() {
  const char* base = std::getenv("TMPDIR");
  if (base != nullptr && base[0] == '/') return base;
  struct stat info;
  if (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode)) return "/dev/shm";
  return "/tmp";
}

std::string make_folder() {
  std::string pattern = base_folder() + "/vantor-fuzz-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

void make_subfolder(const std::string& path, const char* variable) {
  mkdir(path.c_str(), 0700);
  setenv(variable, path.c_str(), 1);
}

void remove_folder() {
  // FTW_DEPTH visits a folder's contents before the folder, which remove needs empty; FTW_PHYS
  // keeps the walk from following links.
  nftw(
      private_folder().c_str(),
      [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

}  // namespace

const std::string& private_folder() {
  static const std::string folder = [] {
    std::string path = make_folder();
    make_subfolder(path + "/config", "XDG_CONFIG_HOME");
    make_subfolder(path + "/runtime", "XDG_RUNTIME_DIR");
    make_subfolder(path + "/hid", "VANTORSIM_HID_DIR");
    return path;
  }();
  // Registered after folder is built, so the handler runs before that string is destroyed.
  static const bool cleaned_at_exit = std::atexit(remove_folder) == 0;
  (void)cleaned_at_exit;
  return folder;
}

std::string write_private_file(const char* name, const uint8_t* data, size_t size) {
  std::string path = private_folder() + "/" + name;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  // write may take fewer bytes than asked, so the loop resumes at the first unwritten one.
  for (size_t written = 0; written < size;) {
    ssize_t put = ::write(fd, data + written, size - written);
    if (put <= 0) std::abort();
    written += static_cast<size_t>(put);
  }
  ::close(fd);
  return path;
}

}  // namespace fuzz
