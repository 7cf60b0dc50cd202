/** @file
 * linkwerk: the command set of the second-generation two-output LED strobe
 * controller, over USB HID or TCP.
 *
 * Conventions of every function below:
 *  - port is 0 to 49; a port of 50 or higher gives TKUSB_INVALID_PORT_ERR
 *    (TKTCP_INVALID_PORT_ERR for tkcmdset_connect) before anything is sent.
 *  - The result is a status: 0 on success, otherwise one of the codes below,
 *    or a code of the controller's own range (65535 down to 64536) passed on
 *    unchanged from its error response.
 *  - Results go through caller pointers.  A result documented as "cleared" is
 *    zeroed before the exchange, so it reads zero after any failure; every
 *    other result is written only on success.
 *  - Every command is one request and one response under the port's lock,
 *    which is shared by all threads and processes of the user and waited for
 *    at most 2000 ms (TKCMDSET_MUTEX_TIMEOUT_ERR).  The response is waited for
 *    4000 ms unless a function says otherwise; a function that moves its
 *    data in chunks waits that long for each chunk's response.
 *  - The controller's frames carry no sequence number, so nothing tells an
 *    answer that comes after its time-out from the answer to the next
 *    request: it is taken for that answer, and the one after is shifted in
 *    turn.  Input waiting when a command starts is dropped, which clears an
 *    answer that has already arrived, but not one still on its way.  After a
 *    time-out, before trusting the next result: wait a little longer than
 *    the controller can take (a second or two), or close the port and open
 *    it again (tkcmdset_shutdown, then tkcmdset_connect or
 *    tkcmdset_init_ex), which leaves no old answer behind.
 *  - Nothing here allocates memory that outlives a call.
 */
#ifndef TKCMDSET_H
#define TKCMDSET_H

#include <stdint.h>

#if defined(LINKWERK_BUILD)
#define TKCMDSET_API __attribute__((visibility("default")))
#else
#define TKCMDSET_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Guarded: the status codes may reach a file through another header of the
 * SDK as well. */
#ifndef TKCMDSET_STATUS_CODE_DEFINED
#define TKCMDSET_STATUS_CODE_DEFINED
/** Status codes: every known nonzero status, from the one catalogue that also
 * gives the names and texts of tkcmdset_get_error_name/_text.  Every code
 * with its name and text: @ref status_codes_linkwerk. */
enum tkcmdset_status_code {
#define TKCMDSET_STATUS(name, code, text) name = code,
#include "tkcmdset_status.def"
#undef TKCMDSET_STATUS
  TKCMDSET_OK = 0 /**< success */
};
#endif

/** The chosen USB device could not be opened.  The catalogue has no row for it,
 * so its name reads "Unknown Error". */
#define TKCMDSET_DEVICE_OPEN_FAILED 55327u

/* ---- Ports and connection -------------------------------------------- */

/* Settings live in per-user files under $XDG_CONFIG_HOME/linkwerk/ (default
 * ~/.config/linkwerk/), one folder per key and one file per value; a 32-bit
 * value is a file of exactly 4 bytes, least significant first.  The TCP
 * functions use the folder vantor58-command-set-toolkit:
 *   "TCP Port"             the controller's TCP port, default 1234;
 *   "TCP Connect Timeout"  how long a connect may take, in ms, default 5000;
 *   "CommandFailCount"     failed TCP commands so far.
 * Values that are missing or not 4 bytes long are written with their default.
 * Where no settings folder can be had (no home folder, a read-only one, as
 * for a system service) the defaults are used and nothing is stored.
 *
 * Port locks order the commands of one controller: a lock is named after
 * what the port was opened to, "TCP_<address>_<port>" for the address and
 * TCP port it connected to, "USB_serial-<serial number>" for a USB device
 * that reports one, "USB_<device path>" for one that does not.  Processes
 * and threads that reach the same controller take turns, those that reach
 * different controllers never wait for each other.  The lock files are in
 * $XDG_RUNTIME_DIR/linkwerk/; without that variable in
 * $RUNTIME_DIRECTORY/linkwerk/ (the runtime folder systemd gives a service),
 * then /run/user/<uid>/linkwerk/ when the system has that folder, then
 * ~/.linkwerk-locks/.  Symbolic links are followed; the folder they lead to
 * must belong to the user and be closed to writers other than the user, or
 * every command fails with TKCMDSET_MUTEX_FAILED_ERR, and so does every
 * command when the folder cannot hold a lock file (a full disk).  With none
 * of these folders the locks order only the threads of the process and the
 * children it forks.  A lock whose holder dies, also with the whole process
 * while another thread is in a command, is released by the system.  A child
 * made by fork() takes turns of its own: it never shares its parent's.
 * Limits: the holder of a lock is known by its thread id, which is unique
 * only within one PID namespace, so processes of another PID or IPC
 * namespace (another container) that share the lock folder get
 * TKCMDSET_MUTEX_FAILED_ERR while this namespace's processes use the lock.
 * A lock file that is deleted or shrunk while in use is noticed by its users
 * at their first command a second later; until then a newcomer may not wait
 * for them. */

/** tkcmdset_get_folder_problem: the per-user settings folder. */
#define TKCMDSET_SETTINGS_FOLDER 0
/** tkcmdset_get_folder_problem: the port lock folder. */
#define TKCMDSET_LOCK_FOLDER 1

/** Why the settings folder (TKCMDSET_SETTINGS_FOLDER) or the port lock
 * folder (TKCMDSET_LOCK_FOLDER) last failed to serve, as a sentence that
 * names the folder, e.g. "the port lock folder /run/user/1000/linkwerk is
 * writable by other users"; "" when it served.  For the message beside a
 * TKCMDSET_MUTEX_FAILED_ERR.  The text is terminated within length.
 * @param folder  TKCMDSET_SETTINGS_FOLDER or TKCMDSET_LOCK_FOLDER.
 * @param text    receives the sentence.
 * @param length  the size of text in bytes.
 * @returns 0. */
TKCMDSET_API uint16_t tkcmdset_get_folder_problem(uint8_t folder, char* text, uint16_t length);

/** Opens a USB controller on a port.
 *
 * A controller (vendor 0x0483, product 0x5A3C) reporting the given serial
 * number is taken wherever it is.  Without a serial number, or when none
 * reports it, the controllers are counted in enumeration order: port N is
 * the N+1-th, and it must report product as its product string.  A device
 * already open on the port is closed first, so a failed call leaves the
 * port closed.
 *
 * @param port     0 to 49.
 * @param product  the product string the controller reports, 1 to 125
 *                 characters, compared whole.
 * @param serial   a serial number selecting the device, or NULL or "".
 * @returns 0: the port's commands now go over USB;
 *          TKUSB_INVALID_PORT_ERR for a port of 50 or higher;
 *          TKUSB_INVALID_DEVICE_NAME_ERR for a NULL, empty or too long product;
 *          TKCMDSET_DEVICE_NOT_FOUND_ERR when no device qualifies;
 *          TKCMDSET_DEVICE_OPEN_FAILED when the chosen device cannot be opened.
 * Takes no lock: do not call it while a command on the same port runs. */
TKCMDSET_API uint16_t tkcmdset_init_ex(uint8_t port, const char* product, const char* serial);

/** Connects a port to a controller over TCP.
 *
 * The TCP port number comes from the "TCP Port" setting, unless host names
 * one after a colon ("192.168.1.50:1240"): that one is used for this
 * connection only and the setting is left as it is.  A socket the port
 * already holds is closed first.  The connection has no Nagle delay.
 *
 * @param port      0 to 49.
 * @param reserved  ignored; may be NULL.
 * @param host      a dotted IPv4 address, or a host name resolved to its
 *                  first IPv4 address, optionally followed by ":PORT" with
 *                  PORT 1 to 65535.  IPv6 forms ("[::1]:1240") are refused.
 * @returns 0: the port's commands now go over TCP;
 *          TKTCP_INVALID_PORT_ERR for a port of 50 or higher, settings untouched;
 *          (settings that cannot be read or stored do not fail it: their
 *          defaults are used);
 *          TKTCP_BAD_ADDR_ERR when host does not resolve, or is no
 *          address with an optional port;
 *          TKTCP_SOCKET_ERR when the connection fails, takes longer than
 *          "TCP Connect Timeout", or "TCP Port" is not 1 to 65535.
 * Time-out: "TCP Connect Timeout" (5000 ms) plus any name lookup. */
TKCMDSET_API uint16_t tkcmdset_connect(uint8_t port, const char* reserved, const char* host);

/** The stored TCP settings that tkcmdset_connect uses: "TCP Port" and
 * "TCP Connect Timeout" (ms), each written with its default when missing.
 * @param tcp_port            receives "TCP Port".
 * @param connect_timeout_ms  receives "TCP Connect Timeout" in milliseconds.
 * @returns 0; TKCMDSET_INVALID_PARAM_ERR for a NULL pointer; a TKREG_
 *          status when the settings cannot be read. */
TKCMDSET_API uint16_t tkcmdset_get_tcp_settings(uint32_t* tcp_port, uint32_t* connect_timeout_ms);

/** Stores both TCP settings for every later connect of every program of the
 * user.
 * @param tcp_port            1 to 65535.
 * @param connect_timeout_ms  above 0.
 * @returns 0; TKCMDSET_INVALID_PARAM_ERR for a value out of range, nothing
 *          stored; a TKREG_ status when the settings cannot be written, the
 *          stored port then put back as it was. */
TKCMDSET_API uint16_t tkcmdset_set_tcp_settings(uint32_t tcp_port, uint32_t connect_timeout_ms);

/** Closes a port's connection on the transport of its last successful open.
 *
 * TCP: shuts the sending side, reads until the controller closes its side
 * (at most 4000 ms), closes the socket.  USB: closes the device.  The port
 * keeps its transport: later commands on a closed TCP port give
 * TKTCP_INVALID_PORT_ERR, on a closed USB port TKUSB_NO_PORT_INIT_ERR.
 *
 * @param port  0 to 49.
 * @returns 0, also for a USB port that was never opened, and when the
 *          controller did not close its side in time;
 *          TKUSB_INVALID_PORT_ERR for a port of 50 or higher;
 *          TKTCP_INVALID_PORT_ERR for a TCP port with no connection;
 *          TKTCP_SOCKET_ERR when shutting, reading or closing fails, as
 *          for a connection the controller reset (the connection is gone
 *          all the same).
 * Takes no lock: do not call it while a command on the same port runs. */
TKCMDSET_API uint16_t tkcmdset_shutdown(uint8_t port);

/** The library's version, major in the high byte: 512 (2.0).
 * @returns 512. */
TKCMDSET_API uint16_t tkcmdset_get_dll_version(void);

/* ---- Error catalogue --------------------------------------------------- */

/* Both lookups copy into buffer exactly length bytes: the text, then NUL
 * bytes up to length.  A text of length characters or more is cut to length
 * with no terminator, so pass at least 250 bytes for a terminated text (the
 * longest name has 41 characters, the longest text 249).  Codes without a
 * row give "Unknown Error" and "No further information.".  No port, no
 * lock, no failure: both always return 0. */

/** The status's symbolic name, e.g. "TKCMDSET_CRC_ERR" for 55329.  A signed
 * code (-10207) converts to the same 16 bits and finds the same row.
 * @param code  any 16-bit status.
 * @param name  receives the name, length bytes.
 * @param length  bytes at name.
 * @returns 0. */
TKCMDSET_API uint16_t tkcmdset_get_error_name(uint16_t code, char* name, uint16_t length);

/** The status's text for people.
 * @param code  any 16-bit status.
 * @param text  receives the text, length bytes.
 * @param length  bytes at text.
 * @returns 0. */
TKCMDSET_API uint16_t tkcmdset_get_error_text(uint16_t code, char* text, uint16_t length);

/* ---- Identity, status and diagnostics ---------------------------------- */

/* Sizes of the records below. */
/** The firmware version text of tkcmdset_fw_version and its NUL. */
#define TKCMDSET_FW_TEXT_SIZE 21
/** The system information record of tkcmdset_get_sysinfo. */
#define TKCMDSET_SYSINFO_SIZE 84
/** Each buffer of tkcmdset_echo. */
#define TKCMDSET_ECHO_SIZE 198

/** Reads the firmware version text.
 * @param port  0 to 49.
 * @param text  at least TKCMDSET_FW_TEXT_SIZE bytes: up to 20 characters and
 *              a NUL; cleared (empty after any failure).
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_fw_version(uint8_t port, char* text);

/** Reads the system information record: TKCMDSET_SYSINFO_SIZE bytes copied
 * unchanged, starting with the firmware version, hardware version and serial
 * number texts of 20 bytes each.  Written only on success.
 * @param port  0 to 49.
 * @param record  TKCMDSET_SYSINFO_SIZE bytes.
 * @returns 0, or a transaction or controller status; TKCMDSET_CRC_ERR over
 *          TCP also when a first-generation controller answers. */
TKCMDSET_API uint16_t tkcmdset_get_sysinfo(uint8_t port, uint8_t* record);

/** Reads the controller's 16-bit status word; cleared.
 * @param port  0 to 49.
 * @param status  receives the status word, 0 for a healthy controller.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_status(uint8_t port, uint16_t* status);

/** Takes one entry from the controller's error queue: a status of the
 * controller's range and a count.  A count of 0 means the queue was empty
 * (code is then meaningless); ask until it is 0.  Written only on success.
 * @param port  0 to 49.
 * @param code  receives the entry's status.
 * @param count  receives the number of queued errors; 0 when the queue was empty.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_error(uint8_t port, uint16_t* code, uint8_t* count);

/** Sends input to the controller, which sends it back.
 * @param port  0 to 49.
 * @param input   TKCMDSET_ECHO_SIZE bytes; the first 50 are sent over TCP,
 *                119 over USB.
 * @param output  TKCMDSET_ECHO_SIZE bytes; on success the first 50 are the
 *                echoed bytes, the rest carry no meaning.  Byte 0 is cleared.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_echo(uint8_t port, const uint8_t* input, uint8_t* output);

/** Size of the text buffer that tkcmdset_hw_version and tkcmdset_serial_number
 * fill: the longest USB string descriptor (126 characters) and a NUL. */
#define TKCMDSET_ID_TEXT_SIZE 127

/** Runs one of the controller's diagnostics.
 *
 * @param port      0 to 49.
 * @param selector  which diagnostic; the controller gives it its meaning.
 * @returns 0, or a transaction or controller status.
 * Time-out: 6000 ms, diagnostics take long. */
TKCMDSET_API uint16_t tkcmdset_run_diags(uint8_t port, uint8_t selector);

/** Runs a special function of the controller.
 *
 * The controller's functions include 81 (value 0), which prepares the
 * reading of a light head, 96 (value 1 or 2), which measures an output's
 * drive current, and 112 (value 0), which reads the user data word.  Every
 * code is passed through unchanged.
 *
 * @param port  0 to 49.
 * @param function  16-bit function code.
 * @param value     32-bit argument.
 * @param result    receives the controller's 32-bit answer; may be NULL, in
 *                  which case the answer is dropped.  Cleared when not NULL.
 * @returns 0, or a transaction or controller status.
 * Time-out: 6000 ms. */
TKCMDSET_API uint16_t tkcmdset_special(uint8_t port, uint16_t function, uint32_t value,
                                       uint32_t* result);

/** Passes a 32-bit value to the controller's execute command.
 * @param port  0 to 49.
 * @param value  passed to the controller unchanged.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_execute(uint8_t port, uint32_t value);

/** Fires one output once.
 * @param port  0 to 49.
 * @param output  the output to fire.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_trigger(uint8_t port, uint8_t output);

/** Reads a measured voltage.
 * @param port  0 to 49.
 * @param channel  the controller's measurement channel.
 * @param value    receives the controller's 32 bits unchanged; cleared.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_volts(uint8_t port, uint8_t channel, uint32_t* value);

/** Reads an analogue input.
 * @param port  0 to 49.
 * @param value  receives the 16-bit reading; cleared.
 * @param channel  the controller's analogue input channel.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_an_in(uint8_t port, uint8_t channel, uint16_t* value);

/** Reads back an analogue output's setting.
 * @param port  0 to 49.
 * @param value  receives the 16-bit setting; cleared.
 * @param channel  the controller's analogue output channel.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_an_out(uint8_t port, uint8_t channel, uint16_t* value);

/** Sets an analogue output.
 * @param port  0 to 49.
 * @param channel  the controller's analogue output channel.
 * @param value  the 16-bit setting.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_set_an_out(uint8_t port, uint8_t channel, uint16_t value);

/** Reads a digital input.
 * @param port  0 to 49.
 * @param state  receives 1 when the input is set, else 0; cleared.
 * @param channel  the controller's digital input channel.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_dig_in(uint8_t port, uint8_t channel, uint8_t* state);

/** Reads back a digital output.
 * @param port  0 to 49.
 * @param state  receives 1 when the output is set, else 0; cleared.
 * @param channel  the controller's digital output channel.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_dig_out(uint8_t port, uint8_t channel, uint8_t* state);

/** Sets a digital output to state (passed through unchanged).
 * @param port  0 to 49.
 * @param channel  the controller's digital output channel.
 * @param state  the new state.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_set_dig_out(uint8_t port, uint8_t channel, uint8_t state);

/** Reads the controller's hardware version text.
 *
 * Over TCP it comes from the manufacturing block in EEPROM (address 0, 16
 * characters); over USB from the device's string descriptor 5, without a
 * command and without the port lock.  Where the descriptor cannot be read
 * (Linux's hidraw cannot read descriptors by index), the USB path reads the
 * manufacturing block as TCP does.
 *
 * @param port  0 to 49.
 * @param text  at least TKCMDSET_ID_TEXT_SIZE bytes.  Always NUL-terminated:
 *              a 16-character text from the manufacturing block gets its NUL
 *              at text[16].  Byte 0 is cleared first, so the text is empty
 *              after any failure.
 * @returns 0, also with an empty text when the manufacturing block fails its
 *          check;
 *          TKUSB_INVALID_PORT_ERR for a port of 50 or higher;
 *          TCP: the status of reading the block (tkcmdset_read_eemem_block);
 *          USB: TKUSB_NO_PORT_INIT_ERR when no device is open, else as
 *          TCP when the descriptor cannot be read. */
TKCMDSET_API uint16_t tkcmdset_hw_version(uint8_t port, char* text);

/** Reads the controller's serial number text: as tkcmdset_hw_version, from
 * the manufacturing block over TCP and from string descriptor 3 over USB.
 * @param port  0 to 49.
 * @param text  at least TKCMDSET_ID_TEXT_SIZE bytes, as for tkcmdset_hw_version.
 * @returns as tkcmdset_hw_version. */
TKCMDSET_API uint16_t tkcmdset_serial_number(uint8_t port, char* text);

/* ---- Pulse configuration and light heads ------------------------------- */

/** One output's pulse configuration, as the controller keeps it (48 bytes, in
 * the machine's byte order; the library converts to and from the wire). The
 * library interprets no field. */
typedef struct tkcmdset_pulse_config {
  uint32_t width;        /**< pulse width, microseconds */
  uint32_t delay;        /**< delay from trigger to pulse, microseconds */
  uint32_t off_time;     /**< time between the pulses of a train, microseconds */
  uint32_t reserved;     /**< passed through unchanged */
  uint32_t repeat_count; /**< pulses of a train */
  float current;         /**< drive current, A */
  uint8_t mode;          /**< the controller's mode code */
  uint8_t trigger_code;  /**< the controller's trigger source code */
  uint8_t edge;          /**< the controller's trigger edge code */
  uint8_t option_bits;   /**< the controller's option bits (the drive's slew rate among them) */
  uint8_t controller_data[16]; /**< never sent; filled from the controller */
  float auxiliary;             /**< passed through as the controller keeps it */
} tkcmdset_pulse_config;

/** One channel entry of a light head's definition.  The library gives the
 * fields no meaning; their names say how each is stored in EEPROM, which
 * decides the resolution a value survives a write and a read with:
 * "tenths" and "thousandths" are kept as unsigned 16-bit multiples of 0.1 and
 * 0.001 (truncated toward zero), "whole" as one unsigned byte, the nibbles as
 * their low 4 bits, "raw" unchanged. */
typedef struct tkcmdset_lighthead_channel {
  float tenths_a;      /**< kept in tenths */
  float thousandths_a; /**< kept in thousandths */
  uint32_t raw;        /**< kept unchanged */
  float thousandths_b; /**< kept in thousandths */
  float whole;         /**< kept as one unsigned byte */
  int32_t high_nibble; /**< kept as 4 bits */
  int32_t low_nibble;  /**< kept as 4 bits */
  float tenths_b;      /**< kept in tenths */
  float thousandths_c; /**< kept in thousandths */
  float thousandths_d; /**< kept in thousandths */
  float thousandths_e; /**< kept in thousandths */
  uint8_t unused[16];  /**< left untouched by a read */
} tkcmdset_lighthead_channel;

/** A light head's definition (376 bytes). */
typedef struct tkcmdset_lighthead_record {
  char identification[16];               /**< copied unchanged, not NUL-terminated when full */
  char date_stamp[20];                   /**< when the block was written, e.g. "5-Mar-2022 9:07";
                                              read only: a write stamps the current local time */
  uint8_t unused[100];                   /**< left untouched by a read */
  tkcmdset_lighthead_channel channel[4]; /**< the four channel entries */
} tkcmdset_lighthead_record;

#ifdef __cplusplus
static_assert(sizeof(tkcmdset_pulse_config) == 48, "pulse configuration is 48 bytes");
static_assert(sizeof(tkcmdset_lighthead_channel) == 60, "light-head channel entry is 60 bytes");
static_assert(sizeof(tkcmdset_lighthead_record) == 376, "light-head record is 376 bytes");
#else
_Static_assert(sizeof(tkcmdset_pulse_config) == 48, "pulse configuration is 48 bytes");
_Static_assert(sizeof(tkcmdset_lighthead_channel) == 60, "light-head channel entry is 60 bytes");
_Static_assert(sizeof(tkcmdset_lighthead_record) == 376, "light-head record is 376 bytes");
#endif

/** Reads an output's active pulse configuration.
 * @param port  0 to 49.
 * @param record  receives all 48 bytes; written only on success.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_pulse_config(uint8_t port, uint8_t channel,
                                                tkcmdset_pulse_config* record);

/** Makes record the output's active pulse configuration.
 *
 * Every field but controller_data is sent.  On success the whole record is
 * replaced by the configuration the controller now holds, so the caller sees
 * the controller data and any value the controller adjusted; on failure it
 * is unchanged.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @param record  the configuration to send; receives the one the controller holds.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_set_pulse_config(uint8_t port, uint8_t channel,
                                                tkcmdset_pulse_config* record);

/** Stores the output's active configuration as its default.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_save_pulse_config(uint8_t port, uint8_t channel);

/** Makes the output's stored default its active configuration.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_restore_default_config(uint8_t port, uint8_t channel);

/** Reads an output's pulse: width, delay and current; all three cleared.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @param width  receives the pulse width, µs.
 * @param delay  receives the delay from trigger to pulse, µs.
 * @param current  receives the drive current, A.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_pulse(uint8_t port, uint8_t channel, uint32_t* width,
                                         uint16_t* delay, float* current);

/** Sets an output's pulse.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @param width  pulse width, µs.
 * @param delay  delay from trigger to pulse, µs.
 * @param current  drive current, A.
 * @returns 0, or a transaction or controller status.
 * Time-out: 5000 ms, the supply may have to settle. */
TKCMDSET_API uint16_t tkcmdset_set_pulse(uint8_t port, uint8_t channel, uint32_t width,
                                         uint16_t delay, float current);

/** Reads an output's two repeat values (32 and 16 bits); both cleared.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @param first  receives the 32-bit value.
 * @param second  receives the 16-bit value.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_repeat(uint8_t port, uint8_t channel, uint32_t* first,
                                          uint16_t* second);

/** Sets an output's two repeat values.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @param first  the 32-bit value.
 * @param second  the 16-bit value.
 * @returns 0, or a transaction or controller status.  Time-out: 5000 ms. */
TKCMDSET_API uint16_t tkcmdset_set_repeat(uint8_t port, uint8_t channel, uint32_t first,
                                          uint16_t second);

/** Reads the two bytes of trigger map entry index; both cleared.
 * @param port  0 to 49.
 * @param index  the map entry; the controller gives it its meaning.
 * @param first  receives the entry's first byte.
 * @param second  receives the entry's second byte.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_trigger_map(uint8_t port, uint8_t index, uint8_t* first,
                                               uint8_t* second);

/** Sets the two bytes of trigger map entry index.
 * @param port  0 to 49.
 * @param index  the map entry; the controller gives it its meaning.
 * @param first  the entry's first byte.
 * @param second  the entry's second byte.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_set_trigger_map(uint8_t port, uint8_t index, uint8_t first,
                                               uint8_t second);

/** Sets the two bytes of gate map entry index.
 * @param port  0 to 49.
 * @param index  the map entry; the controller gives it its meaning.
 * @param first  the entry's first byte.
 * @param second  the entry's second byte.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_set_gate_map(uint8_t port, uint8_t index, uint8_t first,
                                            uint8_t second);

/** Reads the pulse-output byte; written only on success.
 * @param port  0 to 49.
 * @param selector  carried in USB reports only; a TCP request has no payload.
 * @param value  receives the byte.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_pulse_out(uint8_t port, uint8_t selector, uint8_t* value);

/** Sets the pulse-output byte.
 * @param port  0 to 49.
 * @param extra  carried in USB reports only; a TCP request holds value alone.
 * @param value  the byte.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_set_pulse_out(uint8_t port, uint8_t value, uint8_t extra);

/** Reads a high-voltage supply's setting as the controller's 32 bits; cleared.
 * @param port  0 to 49.
 * @param channel  the controller's supply channel.
 * @param value  receives the setting.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_hv_supply(uint8_t port, uint8_t channel, uint32_t* value);

/** Sets a high-voltage supply.
 * @param port  0 to 49.
 * @param channel  the controller's supply channel.
 * @param voltage  the new setting, V.
 * @returns 0, or a transaction or controller status.  Time-out: 5000 ms. */
TKCMDSET_API uint16_t tkcmdset_set_hv_supply(uint8_t port, uint8_t channel, float voltage);

/** Reads a light head's definition from EEPROM.
 *
 * @param port  0 to 49.
 * @param type    0 to 3, which of the four light-head blocks.
 * @param record  on success: identification, date stamp and the four channel
 *                entries; the unused bytes keep what the caller put there.
 *                Unchanged on failure.
 * @returns 0;
 *          API_INVALID_CHAN_ERR for any other type, before any transfer;
 *          TKCMDSET_INVALID_LIGHTHEAD_CRC_ERR when the block is not a valid
 *          light-head block (wrong format number or checksum);
 *          otherwise the status of the EEPROM read.
 * The lock is taken per chunk. */
TKCMDSET_API uint16_t tkcmdset_get_lighthead_data(uint8_t port, uint8_t type,
                                                  tkcmdset_lighthead_record* record);

/** Writes a light head's definition to EEPROM, stamped with the current
 * local time (date_stamp of record is ignored).  The record is not changed.
 *
 * @param port  0 to 49.
 * @param type  0 to 3 as for tkcmdset_get_lighthead_data.
 * @param record  the definition to write.
 * @returns 0; API_INVALID_CHAN_ERR for any other type, nothing written;
 *          otherwise the status of the EEPROM write.  A write that fails
 *          part-way leaves a block that fails its check on the next read. */
TKCMDSET_API uint16_t tkcmdset_set_lighthead_data(uint8_t port, uint8_t type,
                                                  const tkcmdset_lighthead_record* record);

/* ---- Memory, EEPROM and network identity ------------------------------- */

/* EEPROM addresses are 16 bits wide: the block functions use only the low
 * 16 bits of their address.  Memory addresses use all 32.
 *
 * The block functions split a transfer into commands of at most
 *   read_eemem_block 110 (TCP) / 118 (USB) bytes,
 *   read_mem_block, write_mem_block, write_eemem_block 104 (TCP) / 112 (USB),
 * each its own exchange under the port lock, so another caller's command may
 * run between two chunks.  A transfer stops at the first failing chunk and
 * returns its status: the chunks before it stay read or written.  A length
 * of 0 returns 0 at once and sends nothing.  Addresses and lengths are
 * checked by the controller, which refuses bad ones with its own statuses
 * (e.g. TKCMDSET_EEMEM_ADDR_ERR, TKCMDSET_INVALID_LENGTH_ERR). */

/** Reads length bytes of EEPROM at address into buffer.
 * @param port  0 to 49.
 * @param address  the first EEPROM byte (low 16 bits).
 * @param buffer  receives length bytes.
 * @param length  bytes to read.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_read_eemem_block(uint8_t port, uint32_t address, uint8_t* buffer,
                                                uint16_t length);
/** Writes length bytes of buffer to EEPROM at address.
 * @param port  0 to 49.
 * @param address  the first EEPROM byte (low 16 bits).
 * @param buffer  length bytes to write.
 * @param length  bytes to write.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_write_eemem_block(uint8_t port, uint32_t address,
                                                 const uint8_t* buffer, uint16_t length);
/** Reads length bytes of the controller's memory at address into buffer.
 * @param port  0 to 49.
 * @param address  the first byte.
 * @param buffer  receives length bytes.
 * @param length  bytes to read.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_read_mem_block(uint8_t port, uint32_t address, uint8_t* buffer,
                                              uint16_t length);
/** Writes length bytes of buffer to the controller's memory at address.
 * @param port  0 to 49.
 * @param address  the first byte.
 * @param buffer  length bytes to write.
 * @param length  bytes to write.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_write_mem_block(uint8_t port, uint32_t address,
                                               const uint8_t* buffer, uint16_t length);

/* The functions below write their results only on success and clear nothing.
 * Each returns 0, or a transaction or controller status. */

/** Reads one byte of the controller's memory.
 * @param port  0 to 49.
 * @param address  the byte's address.
 * @param value  receives the byte.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_read_mem(uint8_t port, uint32_t address, uint8_t* value);
/** Writes one byte of the controller's memory.
 * @param port  0 to 49.
 * @param address  the byte's address.
 * @param value  the byte.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_write_mem(uint8_t port, uint32_t address, uint8_t value);

/** Reads the controller's IPv4 address, subnet mask and gateway, each with
 * its first dotted octet in the most significant byte (192.168.1.20 is
 * 0xC0A80114).
 * @param port  0 to 49.
 * @param address  receives the IPv4 address.
 * @param mask  receives the subnet mask.
 * @param gateway  receives the gateway.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_ip(uint8_t port, uint32_t* address, uint32_t* mask,
                                      uint32_t* gateway);
/** Sets the controller's IPv4 address, subnet mask and gateway (as above).
 * @param port  0 to 49.
 * @param address  the IPv4 address.
 * @param mask  the subnet mask.
 * @param gateway  the gateway.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_set_ip(uint8_t port, uint32_t address, uint32_t mask,
                                      uint32_t gateway);
/** Reads the 6 bytes of the controller's MAC address in transmission order.
 * @param port  0 to 49.
 * @param mac  receives the 6 bytes.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_mac(uint8_t port, uint8_t mac[6]);
/** Sets the controller's MAC address (6 bytes in transmission order).
 * @param port  0 to 49.
 * @param mac  the 6 bytes.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_set_mac(uint8_t port, const uint8_t mac[6]);
/** Reads the controller's unit address.
 * @param port  0 to 49.
 * @param unit  receives the unit address.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_unit_addr(uint8_t port, uint8_t* unit);
/** Sets the controller's unit address.
 * @param port  0 to 49.
 * @param unit  the unit address.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_set_unit_addr(uint8_t port, uint8_t unit);
/** Reads the controller's destination address.
 * @param port  0 to 49.
 * @param destination  receives the destination address.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_get_dest_addr(uint8_t port, uint8_t* destination);
/** Sets the controller's destination address.
 * @param port  0 to 49.
 * @param destination  the destination address.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_set_dest_addr(uint8_t port, uint8_t destination);

/** Sends the command set's HID feature report: report ID 3 and a big-endian
 * 16-bit value, 1, 2 or 3 for features 101, 102 and 103 and the low 16 bits
 * of feature otherwise.
 *
 * Goes to the port's USB device whatever transport the port's commands use;
 * no command, no lock, no answer.
 * @param port  0 to 49.
 * @param feature  101, 102, 103, or a value sent as its low 16 bits.
 * @returns 0; TKUSB_INVALID_PORT_ERR for a port of 50 or higher;
 *          TKUSB_NO_PORT_INIT_ERR when no USB device is open on the port;
 *          TKUSB_SET_FEATURE_ERR when the report cannot be sent. */
TKCMDSET_API uint16_t tkcmdset_set_feature(uint8_t port, uint32_t feature);

/* ---- Limit calculations ------------------------------------------------ */

/* The controller computes these limits from the ratings of the light head on
 * the output; the library passes the numbers through.  Widths are unsigned
 * 32-bit, currents single-precision floats, in the units of the pulse
 * configuration.  Each result is written only on success, so a failed
 * calculation leaves it as it was.  Each returns 0, or a transaction or
 * controller status (the controller answers with its own status when it
 * cannot compute a figure). */

/** LED temperature for a pulse; the controller's 32 bits, as a float.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @param width  pulse width.
 * @param current  drive current.
 * @param temperature  receives the temperature.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_calc_led_temp(uint8_t port, uint8_t channel, uint32_t width,
                                             float current, float* temperature);
/** Largest current for a width.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @param width  pulse width.
 * @param current  receives the largest current.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_calc_max_current(uint8_t port, uint8_t channel, uint32_t width,
                                                float* current);
/** Largest width for a current.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @param current  drive current.
 * @param width  receives the largest width.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_calc_max_width(uint8_t port, uint8_t channel, float current,
                                              uint32_t* width);
/** Highest pulse frequency, in hertz, for a width and a current.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @param width  pulse width.
 * @param current  drive current.
 * @param frequency  receives the frequency.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_calc_max_freq(uint8_t port, uint8_t channel, uint32_t width,
                                             float current, uint16_t* frequency);
/** Supply voltage for a pulse; the controller's 32 bits, as a float.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2 (the controller checks it).
 * @param width  pulse width.
 * @param current  drive current.
 * @param voltage  receives the voltage.
 * @returns 0, or a transaction or controller status. */
TKCMDSET_API uint16_t tkcmdset_calc_supply_voltage(uint8_t port, uint8_t channel, uint32_t width,
                                                   float current, float* voltage);

#ifdef __cplusplus
}
#endif

#endif /* TKCMDSET_H */
