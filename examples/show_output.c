/* vantor-show-output: opens a controller of either generation and prints the
 * settings of one output, active and stored default.
 *
 *   vantor-show-output [host|usb [output]]     (default 127.0.0.1, output 1)
 *
 * Over the network the controller's TCP port is the "TCP Port" setting of
 * the library (1234 unless changed); "usb" opens the first controller on USB.
 * A small client of the installed SDK: it needs only vantorlib.h and
 * -lvantorlib. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vantorlib.h>

enum { kPort = 0, kNameSize = 64, kTextSize = 256 };

static const char kProduct[] = "Orv Vantor 58 Controller";

static int failed(const char* what, uint16_t status) {
  char name[kNameSize];
  char text[kTextSize];
  api_get_error_name(status, name, sizeof name - 1);
  api_get_error_text(status, text, sizeof text - 1);
  name[sizeof name - 1] = '\0';
  text[sizeof text - 1] = '\0';
  fprintf(stderr, "%s failed: %u %s: %s\n", what, (unsigned)status, name, text);
  if (status != 0 && api_usb_access_denied()) {
    fprintf(stderr,
            "No permission to open the controller on USB: install the udev rule "
            "(70-vantor-controller.rules), then replug it.\n");
  }
  return 1;
}

static const char* mode_name(uint8_t mode) {
  switch (mode) {
    case API_MODE_PULSED: return "pulsed";
    case API_MODE_TRAIN: return "pulse train";
    case API_MODE_CONTINUOUS: return "continuous";
    case API_MODE_TEST: return "test";
    default: return "unknown";
  }
}

static void print_config(const char* which, const ChannelConfig* cfg) {
  printf("%s:\n", which);
  printf("  mode          %s\n", mode_name(cfg->mode));
  printf("  input         %u (%s edge)\n", (unsigned)cfg->input,
         cfg->trigger ? "rising" : "falling");
  printf("  current       %.3f A\n", (double)cfg->current);
  printf("  pulse width   %lu us\n", (unsigned long)cfg->pulseWidth);
  printf("  pulse delay   %u us\n", (unsigned)cfg->pulseDelay);
  printf("  repeat        %lu, %lu us apart\n", (unsigned long)cfg->repeat,
         (unsigned long)cfg->offTime);
}

int main(int argc, char** argv) {
  const char* host = argc > 1 ? argv[1] : "127.0.0.1";
  const long output = argc > 2 ? strtol(argv[2], NULL, 10) : 1;
  if (output < 1 || output > 2) {
    fprintf(stderr, "usage: %s [host|usb [output 1 or 2]]\n", argv[0]);
    return 2;
  }

  const int usb = strcmp(host, "usb") == 0;
  uint16_t status = usb ? api_init(kPort, kProduct, NULL) : api_connect(kPort, kProduct, host);
  if (status != 0) {
    return failed(usb ? "opening the controller on USB" : "connecting", status);
  }
  printf("generation %d controller, output %ld\n", api_connected_device(kPort), output);

  const uint8_t which[] = {API_CONFIG_ACTIVE, API_CONFIG_DEFAULT};
  const char* names[] = {"active", "default"};
  int result = 0;
  for (size_t i = 0; i < sizeof which && result == 0; ++i) {
    ChannelConfig cfg;
    memset(&cfg, 0, sizeof cfg);
    status = api_get_channel_config(kPort, (uint8_t)output, which[i], &cfg);
    if (status != 0) {
      result = failed("reading the output's settings", status);
    } else {
      print_config(names[i], &cfg);
    }
  }
  api_shutdown(kPort);
  return result;
}
