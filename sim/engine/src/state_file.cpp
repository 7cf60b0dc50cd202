/*
 * Moves a fixed-size EEPROM image between memory and disk. Loading takes a missing file as a
 * normal case and refuses one of another size; saving writes a temporary file and renames it over
 * the target once it is complete.
 */
#include "state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vantorsim {

namespace {

std::string refusal(const std::string& path, const std::string& problem) {
  return "state file " + path + ": " + problem + "; refused, left as it is";
}

}  // namespace

bool load_state_file(const std::string& path, uint8_t* image, size_t size) {
  // O_NONBLOCK lets the open of a FIFO return at once, so the check below can refuse it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) return false;
  if (fd < 0) throw std::invalid_argument(refusal(path, std::strerror(errno)));
  struct stat info {};
  std::string problem;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if (static_cast<uint64_t>(info.st_size) != size) {
    problem = std::to_string(info.st_size) + " bytes, not the " + std::to_string(size) +
              " of an EEPROM image";
  }
  size_t total = 0;
  while (problem.empty() && total < size) {
    ssize_t got = ::read(fd, image + total, size - total);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file shrank after the size check; setting problem also ends the loop.
    if (got <= 0) problem = "cannot be read whole";
    if (got > 0) total += static_cast<size_t>(got);
  }
  ::close(fd);
  if (!problem.empty()) throw std::invalid_argument(refusal(path, problem));
  return true;
}

bool save_state_file(const std::string& path, const uint8_t* image, size_t size) {
  // Placed beside the target, because rename cannot cross file systems.
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  size_t written = 0;
  while (written < size) {
    ssize_t put = ::write(fd, image + written, size - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    written += static_cast<size_t>(put);
  }
  bool ok = written == size && ::fsync(fd) == 0;
  // The close stands first, so the descriptor is released even when ok is already false.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace vantorsim
