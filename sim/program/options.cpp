/*
 * Turns the argument list into Options in one left-to-right pass, writing straight into the
 * caller's struct, so a flag that is not given leaves the default standing. Numeric values go
 * through to_number, which checks the whole text and its range before the result is narrowed to
 * the field's type. The first bad flag or value ends the pass with a message, and what earlier
 * flags set stays set. The check that compares options with each other waits until the loop is
 * over, so the order of the flags does not matter.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vantorsim::program {

namespace {

bool to_number(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  long parsed = std::strtol(text, &end, 10);
  // end == text means no digits were found, and a character left at *end means trailing text: ""
  // and "80x" are refused, while " 80" and "+80" pass, as strtol takes leading space and a sign.
  if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

}  // namespace

const char* usage() {
  return "usage: vantorsim [options]\n"
         "  --address A            IPv4 address to serve on (default 127.0.0.1)\n"
         "  --port N               TCP port (default 1234; 0 picks a free one)\n"
         "  --generation 1|2       controller generation (default 2)\n"
         "  --firmware-revision N  second generation: firmware revision\n"
         "  --serial TEXT          the controller's serial number\n"
         "  --state-file PATH      keep the EEPROM in this file across runs\n"
         "  --usb DIR              also be a USB device in DIR (for simhid)\n"
         "  --usb-name NAME        the device's file name in DIR (default device0)\n"
         "  --discovery            second generation: answer UDP discovery\n"
         "  --discovery-port N     its UDP port (default 1235; 0 picks a free one)\n";
}

bool parse_options(int argc, char** argv, Options* options, bool* help, std::string* error) {
  *help = false;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      *help = true;
      return true;
    }
    if (flag == "--discovery") {
      options->discovery = true;
      continue;
    }
    // The flags without a value are dealt with above, so from here on each flag needs one more
    // argument.
    if (i + 1 >= argc) {
      *error = flag + " needs a value";
      return false;
    }
    const char* value = argv[++i];
    long number = 0;
    if (flag == "--address") {
      options->address = value;
    } else if (flag == "--port") {
      if (!to_number(value, 0, 65535, &number)) {
        *error = "--port takes 0 to 65535";
        return false;
      }
      options->port = static_cast<uint16_t>(number);
    } else if (flag == "--generation") {
      if (!to_number(value, 1, 2, &number)) {
        *error = "--generation takes 1 or 2";
        return false;
      }
      options->generation = static_cast<int>(number);
    } else if (flag == "--firmware-revision") {
      if (!to_number(value, 0, 999, &number)) {
        *error = "--firmware-revision takes 0 to 999";
        return false;
      }
      options->firmware_revision = static_cast<int>(number);
    } else if (flag == "--discovery-port") {
      if (!to_number(value, 0, 65535, &number)) {
        *error = "--discovery-port takes 0 to 65535";
        return false;
      }
      options->discovery_port = static_cast<uint16_t>(number);
    } else if (flag == "--serial") {
      options->serial = value;
    } else if (flag == "--state-file") {
      options->state_file = value;
    } else if (flag == "--usb") {
      options->usb_directory = value;
    } else if (flag == "--usb-name") {
      options->usb_name = value;
    } else {
      *error = "unknown option " + flag;
      return false;
    }
  }
  // to_number admits no negative revision, so anything but the initial -1 means that the flag was
  // given.
  if (options->generation == 1 && (options->discovery || options->firmware_revision >= 0)) {
    *error = "--discovery and --firmware-revision are for the second generation only";
    return false;
  }
  return true;
}

}  // namespace vantorsim::program
