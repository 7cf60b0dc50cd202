// vantorctl program and save: both outputs from and into the desktop
// program's profile files, through its own reader and writer.
#include <sysexits.h>

#include <QFile>

#include "channel_fields.h"
#include "channel_limits.h"
#include "channel_write.h"
#include "commands.h"
#include "controller.h"
#include "profile_file.h"
#include "status_message.h"

namespace vantorctl {

namespace {

// The desktop program's choice of reader.  0 or the exit status after the
// failure has been reported.
int read_profile(const std::string& name, DeviceConfig* config) {
  const QString path = QString::fromStdString(name);
  if (profile::isLegacyProfile(path)) {
    if (profile::readLegacyProfile(path, &config->channel[0], &config->channel[1])) return 0;
    report("cannot read " + name);
    return EX_NOINPUT;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    report("cannot read " + name + ": " + file.errorString().toStdString());
    return EX_NOINPUT;
  }
  QString error;
  if (!profile::parseJsonProfile(file.readAll(), config, &error)) {
    report(name + " is not a profile: " + error.toStdString());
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

}  // namespace

int run_program(const Invocation& in) {
  const std::string& name = in.arguments[0];
  DeviceConfig config{};
  if (const int code = read_profile(name, &config)) return code;

  Controller c;
  if (const int code = c.open(in.target)) return code;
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
  }
  for (uint8_t output = 1; output <= 2; ++output) {
    std::string step;
    const uint16_t status = write_channel(c, output, config.channel[output - 1], true, &step);
    if (status != 0) return report_failure(step, status);
  }
  return 0;
}

int run_save(const Invocation& in) {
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
  QString error;
  if (!profile::saveJsonProfile(QString::fromStdString(in.arguments[0]), config, &error)) {
    report("cannot write " + in.arguments[0] + ": " + error.toStdString());
    return EX_CANTCREAT;
  }
  return 0;
}

}  // namespace vantorctl
