// vantorctl program and save: both outputs from and into the desktop
// program's profile files.  A profile that is written into a controller is
// read strictly; the desktop program keeps its lenient reader for Load.
#include <fcntl.h>
#include <sys/stat.h>
#include <sysexits.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "channel_fields.h"
#include "channel_limits.h"
#include "channel_write.h"
#include "commands.h"
#include "controller.h"
#include "vantorclient/profile_file.h"
#include "status_message.h"
#include "vantorclient/strict_profile_file.h"

namespace vantorctl {

namespace {

// At most the bound and one byte more, so that a file beyond it (or one
// that never ends, as /dev/zero) is known without being read whole.
bool read_bounded(int fd, QByteArray* bytes, std::string* reason) {
  const qint64 most = profile::kMostProfileBytes + 1;
  bytes->clear();
  char buffer[65536];
  while (bytes->size() < most) {
    const qint64 want = std::min<qint64>(sizeof buffer, most - bytes->size());
    const ssize_t got = read(fd, buffer, static_cast<size_t>(want));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *reason = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    bytes->append(buffer, static_cast<int>(got));
  }
  return true;
}

// 0 with the file's bytes, or the exit status after the failure has been
// reported.  "-" is standard input.
int read_profile_bytes(const std::string& name, QByteArray* bytes) {
  const bool from_stdin = name == "-";
  const int fd = from_stdin ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    report("cannot read " + name + ": " + std::strerror(errno));
    return EX_NOINPUT;
  }
  struct stat info {};
  std::string reason;
  const bool too_big =
      fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > profile::kMostProfileBytes;
  const bool read = !too_big && read_bounded(fd, bytes, &reason);
  if (!from_stdin) close(fd);
  if (!too_big && !read) {
    report("cannot read " + name + ": " + reason);
    return EX_NOINPUT;
  }
  if (too_big || bytes->size() > profile::kMostProfileBytes) {
    report(name + " is not a profile: it is larger than " +
           std::to_string(profile::kMostProfileBytes / (1024 * 1024)) +
           " MiB; nothing was written");
    return EX_DATAERR;
  }
  return 0;
}

// The desktop program's choice of format, read strictly.  0 or the exit
// status after the failure has been reported.
int read_profile(const std::string& name, DeviceConfig* config) {
  QByteArray bytes;
  if (const int code = read_profile_bytes(name, &bytes)) return code;
  QString problem;
  const bool legacy = name != "-" && profile::isLegacyProfile(QString::fromStdString(name));
  const bool ok = legacy ? profile::decodeStrictLegacyProfile(bytes, config, &problem)
                         : profile::parseStrictJsonProfile(bytes, config, &problem);
  if (!ok) {
    report(name + " is not a profile: " + problem.toStdString() + "; nothing was written");
    return EX_DATAERR;
  }
  return 0;
}

// Every field of an output within its range and the current within the
// light head's limit for the width; 0 with an empty refusal when it may be
// written.
uint16_t check_output(const Controller& c, uint8_t output, const ChannelConfig& config,
                      std::string* refusal) {
  for (const std::string& field : channel_field_names()) {
    *refusal = range_refusal(field, config);
    if (!refusal->empty()) {
      *refusal += " on output " + std::to_string(output);
      return 0;
    }
  }
  return check_channel_limits(c.port(), output, config, false, refusal);
}

// QSaveFile puts a new file in the place of the old one: a device, a FIFO
// or a folder there would be replaced rather than written to.
bool refuse_special_target(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return false;
  report("cannot write " + name + ": it exists and is not a regular file; nothing was written");
  return true;
}

}  // namespace

int run_program(const Invocation& in) {
  const std::string& name = in.arguments[0];
  DeviceConfig config{};
  if (const int code = read_profile(name, &config)) return code;

  Controller c;
  if (const int code = c.open(in.target)) return code;
  std::vector<OutputSettings> outputs;
  for (uint8_t output = 1; output <= 2; ++output) {
    std::string refusal =
        edge_conflict(output, config.channel[output - 1], config.channel[2 - output]);
    const uint16_t status =
        refusal.empty() ? check_output(c, output, config.channel[output - 1], &refusal) : 0;
    if (status != 0)
      return report_failure("reading the limits of output " + std::to_string(output), status);
    if (!refusal.empty()) {
      report(name + ": " + refusal + "; nothing was written");
      return EX_DATAERR;
    }
    outputs.push_back({output, config.channel[output - 1]});
  }
  return write_and_read_back(c, in, outputs, true);
}

int run_save(const Invocation& in) {
  const std::string& name = in.arguments[0];
  if (refuse_special_target(name)) return EX_CANTCREAT;
  Controller c;
  if (const int code = c.open(in.target)) return code;
  const uint8_t which = in.use_default ? API_CONFIG_DEFAULT : API_CONFIG_ACTIVE;
  DeviceConfig config{};
  for (uint8_t output = 1; output <= 2; ++output) {
    const uint16_t status =
        api_get_channel_config(c.port(), output, which, &config.channel[output - 1]);
    if (status != 0)
      return report_failure("reading the settings of output " + std::to_string(output), status);
  }
  if (refuse_special_target(name)) return EX_CANTCREAT;
  QString error;
  if (!profile::saveJsonProfile(QString::fromStdString(name), config, &error)) {
    report("cannot write " + name + ": " + error.toStdString());
    return EX_CANTCREAT;
  }
  return 0;
}

}  // namespace vantorctl
