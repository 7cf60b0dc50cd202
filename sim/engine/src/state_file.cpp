#include "state_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vantorsim {

bool load_state_file(const std::string& path, uint8_t* image, size_t size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // One byte more than expected tells a longer file from a whole image.
  std::vector<uint8_t> buffer(size + 1);
  size_t total = 0;
  while (total < buffer.size()) {
    ssize_t got = ::read(fd, buffer.data() + total, buffer.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<size_t>(got);
  }
  ::close(fd);
  if (total != size) return false;
  std::memcpy(image, buffer.data(), size);
  return true;
}

bool save_state_file(const std::string& path, const uint8_t* image, size_t size) {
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
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace vantorsim
