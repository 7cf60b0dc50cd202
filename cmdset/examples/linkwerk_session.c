/* linkwerk-session: connects to a controller over TCP and prints who it is
 * and how it is: firmware text, system information, status word and the
 * errors waiting in its queue.
 *
 *   linkwerk-session [host [port]]     (default 127.0.0.1, port 0)
 *
 * The controller's TCP port is the "TCP Port" setting of the library. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tkcmdset.h"

/* The queue limit ends the reading even if the controller never reports an empty queue. The name
   and text sizes exceed the catalogue's longest entries, 41 and 249 characters. */
enum { kMaxQueueEntries = 64, kSysinfoTextLength = 20, kNameSize = 64, kTextSize = 256 };

static void print_status(const char* what, uint16_t status) {
  char name[kNameSize];
  char text[kTextSize];
  /* The lookups leave a cut text without a terminator, so the last byte is held back and set to
     NUL below. */
  tkcmdset_get_error_name(status, name, sizeof name - 1);
  tkcmdset_get_error_text(status, text, sizeof text - 1);
  name[sizeof name - 1] = '\0';
  text[sizeof text - 1] = '\0';
  fprintf(stderr, "%s failed: %u %s: %s\n", what, (unsigned)status, name, text);
}

/* A field may fill all 20 bytes with no NUL, and printing it in place would run on into the next;
   the copy has a 21st byte for the terminator. */
static void print_sysinfo_text(const char* label, const uint8_t* field) {
  char text[kSysinfoTextLength + 1];
  memcpy(text, field, kSysinfoTextLength);
  text[kSysinfoTextLength] = '\0';
  printf("  %-16s %s\n", label, text);
}

static int print_identity(uint8_t port) {
  char firmware[TKCMDSET_FW_TEXT_SIZE];
  uint8_t info[TKCMDSET_SYSINFO_SIZE];
  uint16_t status = tkcmdset_fw_version(port, firmware);
  if (status != 0) {
    print_status("firmware version", status);
    return 1;
  }
  printf("firmware:          %s\n", firmware);
  status = tkcmdset_get_sysinfo(port, info);
  if (status != 0) {
    print_status("system information", status);
    return 1;
  }
  printf("system information:\n");
  print_sysinfo_text("firmware", info);
  print_sysinfo_text("hardware", info + kSysinfoTextLength);
  print_sysinfo_text("serial number", info + 2 * kSysinfoTextLength);
  return 0;
}

static int print_state(uint8_t port) {
  uint16_t word = 0;
  uint16_t status = tkcmdset_status(port, &word);
  if (status != 0) {
    print_status("status", status);
    return 1;
  }
  /* A nonzero word is only shown; it does not make the program fail. */
  printf("status word:       0x%04X\n", (unsigned)word);
  /* Each call takes one entry off the queue, so printing the errors also removes them from the
     controller. */
  for (int i = 0; i < kMaxQueueEntries; ++i) {
    uint16_t code = 0;
    uint8_t count = 0;
    char name[kNameSize];
    status = tkcmdset_get_error(port, &code, &count);
    if (status != 0) {
      print_status("error queue", status);
      return 1;
    }
    /* Tested before code is used, because code means nothing when the count is 0. */
    if (count == 0) {
      if (i == 0) printf("error queue:       empty\n");
      return 0;
    }
    tkcmdset_get_error_name(code, name, sizeof name - 1);
    name[sizeof name - 1] = '\0';
    printf("error:             %u %s (count %u)\n", (unsigned)code, name, (unsigned)count);
  }
  return 0;
}

int main(int argc, char** argv) {
  const char* host = argc > 1 ? argv[1] : "127.0.0.1";
  long port_number = argc > 2 ? strtol(argv[2], NULL, 10) : 0;
  /* The range is checked while the number is still a long; narrowed first, 256 would pass as port
     0. */
  if (argc > 3 || port_number < 0 || port_number > 49) {
    fprintf(stderr, "usage: %s [host [port 0-49]]\n", argv[0]);
    return 2;
  }
  uint8_t port = (uint8_t)port_number;
  /* The major version is in the high byte: 512 prints as 2.0. */
  printf("linkwerk %u.%u, port %u, %s\n", tkcmdset_get_dll_version() >> 8u,
         tkcmdset_get_dll_version() & 0xFFu, (unsigned)port, host);
  uint16_t status = tkcmdset_connect(port, NULL, host);
  if (status != 0) {
    print_status("connect", status);
    return 1;
  }
  /* A failed identity skips the state, but the shutdown below runs either way. */
  int failed = print_identity(port) || print_state(port);
  status = tkcmdset_shutdown(port);
  if (status != 0) {
    print_status("shutdown", status);
    failed = 1;
  }
  return failed;
}
