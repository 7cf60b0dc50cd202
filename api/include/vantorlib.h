/** @file
 * vantorlib: one calling interface for both generations of the two-output
 * LED strobe controller.
 *
 * A client names a controller by a port number, 0 to 49.  Opening a port
 * (api_init over USB, api_connect over TCP) decides once which generation
 * serves it; every later call that names the port goes to that generation.
 *
 * Conventions of every function below:
 *  - The result is a status: 0 on success, otherwise a code of the status
 *    catalogue (its names and texts come from api_get_error_name and
 *    api_get_error_text), a controller status passed on unchanged, or one of
 *    the API_* codes defined here.  vantorlib_status.h, which this header
 *    includes, names every code of both generations' catalogues
 *    (API_INVALID_CHAN_ERR, TKLIGHT_NOT_PRESENT_ERR, KDX8_TIMEOUT_ERR, ...);
 *    the functions below name them together with their number.
 *  - Results go through caller pointers; texts go into caller buffers of the
 *    size stated.  Nothing allocated here outlives a call.  A NULL record,
 *    block, settings or result pointer that a call needs gives
 *    TKCMDSET_INVALID_PARAM_ERR (65014) before anything is sent (after the
 *    output check where a call has one).
 *  - A port must have been opened before any call that names it, except the
 *    version, error-name and error-text calls and discovery.
 *  - Each device command is one exchange of the backend under its per-port
 *    lock (waited for at most 2000 ms; answers 4000 ms, 5000 ms for supply
 *    writes, 6000 ms for diagnostics and special functions).  A call that
 *    sends several commands holds no lock across them.
 *  - The library keeps a few process-wide variables (per-port generation
 *    flags, the version texts of the port opened last, the legacy settings
 *    of old firmware).  It has no lock of its own: calls that open, close or
 *    configure ports must not run at the same time from several threads.
 *    Discovery keeps no state and may run in a thread of its own.
 *  - No exception crosses this interface.
 */
#ifndef VANTORLIB_H
#define VANTORLIB_H

#include <stddef.h>
#include <stdint.h>

#include "vantorlib_status.h"

#if defined(VANTORLIB_BUILD)
#define VANTORLIB_API __attribute__((visibility("default")))
#else
#define VANTORLIB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Codes raised by this library that the catalogue has no row for ----- */

/** The operation is not available on a first-generation controller. */
#define API_NOT_ON_FIRST_GENERATION 45525u
/** The network search could not open its sockets.  Kept for clients that test
 * for it; POSIX sockets need no start-up, so discovery does not raise it. */
#define API_SOCKETS_FAILED 45526u

/** The library's version: major number in the high byte, minor in the low. */
#define API_DLL_VERSION 514u

/* Which configuration of an output: api_get_channel_config takes one of them,
 * the two writes a bit set of them. */
/** The stored default, taken at power-up. */
#define API_CONFIG_DEFAULT 1u
/** What the output does now. */
#define API_CONFIG_ACTIVE 2u

/* ChannelConfig.mode */
/** One pulse per trigger. */
#define API_MODE_PULSED 0u
/** A trigger starts `repeat` pulses, `offTime` apart. */
#define API_MODE_TRAIN 1u
/** The trigger input acts as a gate. */
#define API_MODE_CONTINUOUS 2u
/** Internal trigger. */
#define API_MODE_TEST 3u

/* Buffer sizes of the text results. */
/** Each text of api_get_vantor_version. */
#define API_VERSION_TEXT_SIZE 20
/** Text of api_get_light_data: 16 characters and a NUL. */
#define API_LIGHT_TEXT_SIZE 17
/** Number of api_get_light_data: a 32-bit "%d" and a NUL. */
#define API_LIGHT_NUMBER_SIZE 12
/** Text of api_get_light_data2. */
#define API_LIGHT_TEXT2_SIZE 16
/** "255.255.255.255" and a NUL. */
#define API_IPV4_TEXT_SIZE 16
/** "00:1B:2C:3D:4E:5F" and a NUL. */
#define API_MAC_TEXT_SIZE 18
/** Bytes of api_get/set_stored_data. */
#define API_STORED_DATA_MAX 120

/** One output's settings. Client programs compile against this layout: the
 * fields stand in this order with their natural alignment (24 bytes). */
typedef struct ChannelConfig {
  uint8_t input;       /**< trigger source: 0 none, 1 trigger input 1, 2 trigger input 2 */
  uint8_t trigger;     /**< trigger edge: nonzero rising, 0 falling */
  uint8_t mode;        /**< API_MODE_* */
  uint32_t repeat;     /**< pulses of a pulse train */
  uint16_t pulseDelay; /**< microseconds from trigger to pulse */
  float current;       /**< drive current, A */
  uint32_t pulseWidth; /**< microseconds */
  uint32_t offTime;    /**< microseconds between the pulses of a train */
} ChannelConfig;

#ifdef __cplusplus
static_assert(offsetof(ChannelConfig, input) == 0, "ChannelConfig layout");
static_assert(offsetof(ChannelConfig, trigger) == 1, "ChannelConfig layout");
static_assert(offsetof(ChannelConfig, mode) == 2, "ChannelConfig layout");
static_assert(offsetof(ChannelConfig, repeat) == 4, "ChannelConfig layout");
static_assert(offsetof(ChannelConfig, pulseDelay) == 8, "ChannelConfig layout");
static_assert(offsetof(ChannelConfig, current) == 12, "ChannelConfig layout");
static_assert(offsetof(ChannelConfig, pulseWidth) == 16, "ChannelConfig layout");
static_assert(offsetof(ChannelConfig, offTime) == 20, "ChannelConfig layout");
static_assert(sizeof(ChannelConfig) == 24, "ChannelConfig layout");
#else
_Static_assert(offsetof(ChannelConfig, input) == 0, "ChannelConfig layout");
_Static_assert(offsetof(ChannelConfig, trigger) == 1, "ChannelConfig layout");
_Static_assert(offsetof(ChannelConfig, mode) == 2, "ChannelConfig layout");
_Static_assert(offsetof(ChannelConfig, repeat) == 4, "ChannelConfig layout");
_Static_assert(offsetof(ChannelConfig, pulseDelay) == 8, "ChannelConfig layout");
_Static_assert(offsetof(ChannelConfig, current) == 12, "ChannelConfig layout");
_Static_assert(offsetof(ChannelConfig, pulseWidth) == 16, "ChannelConfig layout");
_Static_assert(offsetof(ChannelConfig, offTime) == 20, "ChannelConfig layout");
_Static_assert(sizeof(ChannelConfig) == 24, "ChannelConfig layout");
#endif

/* ---- Opening and closing ports ---------------------------------------- */

/** Opens a USB controller.
 *
 * Tries the second generation first; when it finds no such device
 * (TKCMDSET_DEVICE_NOT_FOUND_ERR, 55335) it tries the first generation,
 * which then serves the port.  A second-generation port has its system
 * information read (one command) for api_get_vantor_version and for the
 * firmware revision that decides where old firmware keeps its settings.
 *
 * @param port     0 to 49.
 * @param product  NUL-terminated USB product string the controller must
 *                 report (1 to 125 characters).
 * @param serial   NUL-terminated serial number that selects the device, or
 *                 NULL / empty for the port's counted device.
 * @returns 0; the first generation's status when both generations fail;
 *          otherwise the second generation's status (e.g.
 *          TKUSB_INVALID_PORT_ERR 55436 for a port of 50 or more). */
VANTORLIB_API uint16_t api_init(uint8_t port, const char* product, const char* serial);

/** Opens a TCP controller.
 *
 * Connects with the second generation and reads the system information; an
 * answer that fails the second generation's frame check
 * (TKCMDSET_CRC_ERR, 55329) is a first-generation controller: the second
 * generation's connection is closed and the first generation connects.
 *
 * @param port      0 to 49.
 * @param reserved  passed through to both generations, which ignore it;
 *                  may be NULL.
 * @param host      NUL-terminated dotted IPv4 address or host name,
 *                  optionally followed by ":PORT" (1 to 65535): both
 *                  generations then connect to that TCP port for this
 *                  connection only, and the stored "TCP Port" setting is
 *                  left as it is.  IPv6 forms are refused.
 * @returns 0; the connect's status (port, address, socket errors);
 *          the first generation's connect status;
 *          or a failure of the system-information read other than 55329, in
 *          which case the port stays connected on the second generation. */
VANTORLIB_API uint16_t api_connect(uint8_t port, const char* reserved, const char* host);

/** Which generation answers on the port: sends one status command.
 * @param port  0 to 49.
 * @returns 1 first generation, 2 second generation, 0 when the status query
 *          fails (no answer, port not open). */
VANTORLIB_API int api_connected_device(uint8_t port);

/** Closes the port on its generation and forgets the version texts and the
 * firmware revision.  The port's generation is kept until it is opened again.
 * @param port  0 to 49.
 * @returns the backend's shutdown status. */
VANTORLIB_API uint16_t api_shutdown(uint8_t port);

/* ---- Status, errors, versions ----------------------------------------- */

/** Asks the controller for its status (one command).
 * @param port  0 to 49.
 * @returns a failure of the query, or else the controller's 16-bit status
 *          word (0 for a healthy controller). */
VANTORLIB_API uint16_t api_get_status(uint8_t port);

/** Takes one entry of the controller's error queue (one command).
 * @param port  0 to 49.
 * @param code   receives the entry's status code.
 * @param count  receives the number of queued errors; 0 means the queue was
 *               empty and code carries nothing.
 * @returns 0; API_NOT_ON_FIRST_GENERATION at once on a first-generation port;
 *          otherwise the command's status. */
VANTORLIB_API uint16_t api_get_errors(uint8_t port, uint16_t* code, uint8_t* count);

/** The symbolic name of a status code, e.g. "API_INVALID_CHAN_ERR".
 *
 * Answered by the catalogue of port 0's generation.  The text goes into
 * buffer, at most length bytes; when it and its NUL are shorter, the rest of
 * the buffer is filled with spaces.  A text of length bytes or more fills
 * the buffer and has no terminator: pass length one less than the buffer to
 * be sure of a NUL.  No byte beyond length is read or written.
 * @param code  any 16-bit status.
 * @param buffer  receives the name.
 * @param length  bytes to fill at buffer.
 * @returns the lookup's status (a code without a row has a generic text). */
VANTORLIB_API uint16_t api_get_error_name(uint16_t code, char* buffer, uint16_t length);

/** The sentence describing a status code; as api_get_error_name.
 * @param code  any 16-bit status.
 * @param buffer  receives the text.
 * @param length  bytes to fill at buffer.
 * @returns as api_get_error_name. */
VANTORLIB_API uint16_t api_get_error_text(uint16_t code, char* buffer, uint16_t length);

/** The controller's firmware version, hardware version and serial number.
 *
 * Each argument is a buffer of at least API_VERSION_TEXT_SIZE (20) bytes or
 * NULL to skip it.  Byte 0 of every buffer is cleared first.  A text of 20
 * characters has no terminator; pass 21 zeroed bytes to be sure of one.
 * Second generation: the texts read when the port opened last was opened,
 * whatever port is named; no command is sent.  First generation: three
 * commands, the first failure's status returned.
 * @param port  0 to 49.
 * @param firmware  receives the firmware version, or NULL.
 * @param hardware  receives the hardware version, or NULL.
 * @param serial  receives the serial number, or NULL.
 * @returns 0, or a first-generation command status. */
VANTORLIB_API uint16_t api_get_vantor_version(uint8_t port, char* firmware, char* hardware,
                                              char* serial);

/** @returns API_DLL_VERSION (514, version 2.2). */
VANTORLIB_API uint16_t api_get_dll_version(void);
/** @returns API_DLL_VERSION (514, version 2.2). */
VANTORLIB_API uint16_t api_get_dll_full_version(void);

/** Inert: both arguments are ignored and nothing is sent.  The controller's
 * MAC address is read with api_get_vantor_ipaddr.
 * @param a  ignored.
 * @param b  ignored.
 * @returns 0. */
VANTORLIB_API uint16_t api_get_mac(uint32_t a, uint32_t b);
/** Inert, as api_get_mac.
 * @param a  ignored.
 * @param b  ignored.
 * @returns 0. */
VANTORLIB_API uint16_t api_set_mac(uint32_t a, uint32_t b);
/** Inert, as api_get_mac.
 * @param a  ignored.
 * @param b  ignored.
 * @returns 0. */
VANTORLIB_API uint16_t api_get_manufacturing_mac(uint32_t a, uint32_t b);

/* ---- Waiting with the client's events flowing ------------------------- */

/** The client's event processing.  Called repeatedly while the library waits
 * (before it rolls back a failed channel write): process pending events and
 * return nonzero when the application is quitting, which ends the wait at
 * once.  Called on the thread that made the API call. */
typedef int (*api_pump_hook)(void* context);

/** Registers the client's event processing for the library's waits, or
 * removes it with NULL.  Without a hook a wait just sleeps.
 * @param hook  the client's event processing, or NULL.
 * @param context  passed to every call of hook. */
VANTORLIB_API void api_set_pump_hook(api_pump_hook hook, void* context);

/* ---- USB access ------------------------------------------------------- */

/** Tells a refused USB open apart from no controller: a failed api_init
 * gives the same status either way.  Looks at the hidraw devices attached
 * now; sends nothing and opens no port.
 * @returns 1 when a controller of either generation (vendor 0x0483, product
 *          0x5A3C or 0x5A3B) is attached whose hidraw node this process may
 *          not open for reading and writing (the fix: install the udev rule
 *          70-vantor-controller.rules, then plug the controller in again);
 *          0 otherwise, also when the devices cannot be listed. */
VANTORLIB_API int api_usb_access_denied(void);

/* ---- Channel configuration -------------------------------------------- */

/** Reads one output's configuration.
 *
 * @param port  0 to 49.
 * @param output  1 or 2.
 * @param which   API_CONFIG_DEFAULT or API_CONFIG_ACTIVE.
 * @param record  receives the settings.
 *
 * Second generation, active: one read.  Default: the controller has no read
 * of its default, so the library reads the active configuration, makes the
 * default active, reads it and writes the active one back (four commands;
 * if the last fails the default stays active).  On firmware of revision 10
 * or lower the first default read of an output also learns its slew rate and
 * the inputs' differential mode.
 * First generation, default: one EEPROM block read.  Active: mode, pulse,
 * repeat and both trigger maps (five commands); on a failure the record holds
 * the fields read so far.
 *
 * @returns 0; API_INVALID_CHAN_ERR (45536) or API_INVALID_CONFIG_TYPE_ERR
 *          (45531) before anything is sent; API_INVALID_CONFIG_CRC_ERR
 *          (45534) for a first-generation default block that fails its
 *          check; API_INVALID_CONFIG_TYPE_ERR for a first-generation mode it
 *          does not know; otherwise a backend status. */
VANTORLIB_API uint16_t api_get_channel_config(uint8_t port, uint8_t output, uint8_t which,
                                              ChannelConfig* record);

/** Writes one output's configuration, checked.
 *
 * @param port  0 to 49.
 * @param which  bit set of API_CONFIG_DEFAULT and API_CONFIG_ACTIVE.
 *
 * Active (with or without default): reads both outputs' active
 * configurations, writes the new one (second generation: and saves it as the
 * default when both bits are set; first generation: and rebuilds both
 * trigger maps).  When the write fails the library waits 2000 ms (calling the
 * pump hook) and writes the previous configuration back once; the first
 * failure's status is returned.
 * Default only: reads both outputs' defaults, then stores the new one in the
 * controller's default block; the active configuration is not touched.
 * On the first generation a call with both bits writes the active
 * configuration only; store the default with a call of its own.
 * Values are passed on as they are: the controller refuses what it cannot do.
 *
 * @param output  1 or 2.
 * @param record  the settings to write.
 * @returns 0; API_INVALID_CHAN_ERR (45536) or API_INVALID_CONFIG_TYPE_ERR
 *          (45531) before anything is sent; otherwise the first failure. */
VANTORLIB_API uint16_t api_set_channel_config(uint8_t port, uint8_t output, uint8_t which,
                                              const ChannelConfig* record);

/** Writes one output's configuration without reading the others first,
 * without rollback and without rebuilding the first generation's trigger
 * maps.  Arguments and argument checks as api_set_channel_config.
 * Second generation, default: the new configuration is made active, saved,
 * and the previous active one written back.
 * @param port  0 to 49.
 * @param output  1 or 2.
 * @param which  as api_set_channel_config.
 * @param record  the settings to write.
 * @returns 0, an argument status, or the first backend failure. */
VANTORLIB_API uint16_t api_set_channel_config_nochecks(uint8_t port, uint8_t output, uint8_t which,
                                                       const ChannelConfig* record);

/* ---- Device settings ----------------------------------------------------- */

/** Reads the device-wide settings.
 *
 * @param port  0 to 49.
 * @param slew          two bytes: slew-rate code (0 slow to 3 fast) of
 *                      output 1 and output 2.
 * @param differential  two bytes: nonzero when trigger input 1 / 2 is
 *                      differential.
 * @param limit48V      one byte: nonzero when the outputs are limited to 48 V.
 * @param spare         one byte, set to 0.
 *
 * First generation: slew and differential keep the caller's bytes when the
 * stored channel block is not valid (no error).  Second generation, firmware
 * revision 10 or lower: slew and differential live in the outputs' pulse
 * configurations and are learnt from their defaults (see
 * api_get_channel_config) unless already known; a missing light head
 * (TKLIGHT_NOT_PRESENT_ERR, 65185) does not stop the read.
 * @returns 0 or the first backend failure. */
VANTORLIB_API uint16_t api_get_configuration(uint8_t port, uint8_t* slew, uint8_t* differential,
                                             uint8_t* limit48V, uint8_t* spare);

/** Writes the device-wide settings (arguments as api_get_configuration;
 * limit48V and spare by value, spare ignored).
 *
 * The two differential bytes are normalised in place to 0 or 1 on the first
 * generation.  First generation: a stored block that fails its check is not
 * rewritten and the call returns API_INVALID_CONFIG_CRC_ERR (45534); the
 * slew rates and differential inputs are stored before the 48 V limit.
 * Second generation: the 48 V limit first; then, above firmware revision 10,
 * the settings block; revision 10 or lower: both outputs' active
 * configurations are rewritten with the slew
 * codes and differential trigger codes and saved as defaults; the settings
 * also apply to every later channel write.  Some controllers apply them only
 * after a power cycle.
 * @param port  0 to 49.
 * @param slew  two bytes, as api_get_configuration.
 * @param differential  two bytes, as api_get_configuration; normalised on the first generation.
 * @param limit48V  nonzero to limit the outputs to 48 V.
 * @param spare  ignored.
 * @returns 0 or the first backend failure; a missing light head
 *          (TKLIGHT_NOT_PRESENT_ERR, 65185) on revision 10 or lower is
 *          passed over, and reported only when the last command gives it. */
VANTORLIB_API uint16_t api_set_configuration(uint8_t port, const uint8_t* slew,
                                             uint8_t* differential, uint8_t limit48V,
                                             uint8_t spare);

/* ---- Light head, stored data, user data -------------------------------- */

/** Reads the light head's identification text.
 *
 * @param port  0 to 49.
 * @param reserved1,reserved2  buffers of at least 1 byte; set to "".
 * @param text    at least API_LIGHT_TEXT_SIZE (17) bytes: the identification
 *                (at most 16 characters), always NUL-terminated; "" on failure.
 * @param number  at least API_LIGHT_NUMBER_SIZE (12) bytes: "" or, when the
 *                preparing special function answered nonzero, that answer
 *                in decimal.
 * Sends special function 81 and reads light head 0 (output 1).
 * @returns 0 or the status of the last command sent. */
VANTORLIB_API uint16_t api_get_light_data(uint8_t port, char* reserved1, char* reserved2,
                                          char* text, char* number);

/** Reads the identification text of one output's light head.
 *
 * @param port  0 to 49.
 * @param output  1 or 2 (second generation; the first generation has one
 *                light head and answers as api_get_light_data whatever the
 *                output).
 * @param text    at least API_LIGHT_TEXT2_SIZE (16) bytes.  Second
 *                generation: bytes 0 to 14 receive the text, NUL-padded;
 *                byte 15 is left as the caller set it (zero it for a
 *                terminated text).  First generation: at most 15 characters
 *                and a NUL.
 * The second generation reads light-head block 0 for output 1 and block 2
 * for output 2.
 * @returns 0; API_INVALID_CHAN_ERR (45536) for another output on the second
 *          generation; TKLIGHT_NOT_PRESENT_ERR (65185) and other backend
 *          failures passed on. */
VANTORLIB_API uint16_t api_get_light_data2(uint8_t port, uint8_t output, char* text);

/** Reads length bytes of the client's stored data (120 bytes in EEPROM).
 * @param port  0 to 49.
 * @param data  receives length bytes.
 * @param length  0 to API_STORED_DATA_MAX (120).
 * @returns 0; API_INVALID_STORAGE_LEN_ERR (45533) for length above 120,
 *          nothing sent; API_INVALID_STORAGE_CRC_ERR (45532) when the area
 *          was never written or is damaged; otherwise a backend status. */
VANTORLIB_API uint16_t api_get_stored_data(uint8_t port, uint8_t* data, uint8_t length);

/** Writes length bytes of the client's stored data; the rest of the 120
 * bytes is kept.  The length is not stored: read back as many as written.
 * @param port  0 to 49.
 * @param data  length bytes to store.
 * @param length  0 to API_STORED_DATA_MAX (120).
 * @returns 0; API_INVALID_STORAGE_LEN_ERR (45533), nothing sent; otherwise
 *          a backend status. */
VANTORLIB_API uint16_t api_set_stored_data(uint8_t port, const uint8_t* data, uint8_t length);

/** Reads the user data word (special function 112) and splits it: a bits 0
 * to 11, b 12-15, c 16-19, d 20-23, e 24-27, f 28-31.  Any pointer may be
 * NULL.
 * @param port  0 to 49.
 * @param a  receives bits 0 to 11, or NULL.
 * @param b  receives bits 12 to 15, or NULL.
 * @param c  receives bits 16 to 19, or NULL.
 * @param d  receives bits 20 to 23, or NULL.
 * @param e  receives bits 24 to 27, or NULL.
 * @param f  receives bits 28 to 31, or NULL.
 * @returns 0 or the command's status (results then untouched). */
VANTORLIB_API uint16_t api_get_user_data(uint8_t port, uint16_t* a, uint8_t* b, uint8_t* c,
                                         uint8_t* d, uint8_t* e, uint8_t* f);

/* ---- Measurements, diagnostics, trigger -------------------------------- */

/** Measures a voltage of the controller.
 * @param port  0 to 49.
 * @param channel  the controller's measurement channel; 255 is refused.
 * @param value    receives the controller's 32 bits.
 * @returns 0; API_INVALID_CHAN_ERR (45536) for channel 255; a backend status. */
VANTORLIB_API uint16_t api_measure_voltage(uint8_t port, uint8_t channel, uint32_t* value);

/** Measures an output's drive current (special function 96).
 * @param port  0 to 49.
 * @param output  1 or 2.
 * @param value   receives the controller's 32 bits.
 * @returns 0; API_INVALID_CHAN_ERR (45536); a backend status. */
VANTORLIB_API uint16_t api_measure_drive_current(uint8_t port, uint8_t output, uint32_t* value);

/** Runs one of the controller's diagnostics (answer waited for 6000 ms).
 * @param port  0 to 49.
 * @param selector  which diagnostic; the controller gives it its meaning.
 * @returns 0 or a backend status. */
VANTORLIB_API uint16_t api_run_diags(uint8_t port, uint8_t selector);

/** Fires one output once by software.
 * @param port  0 to 49.
 * @param output  1 or 2.
 * @returns 0; API_INVALID_TRIG_ERR (45535); a backend status. */
VANTORLIB_API uint16_t api_trigger(uint8_t port, uint8_t output);

/* ---- Limit calculations ------------------------------------------------- */

/* The controller computes these from the ratings of the output's light head.
 * Width in microseconds, current in A.  Output 1 or 2, else
 * API_INVALID_CHAN_ERR (45536) before anything is sent.  A result is written
 * only on success; the controller answers with its own status when it cannot
 * compute a figure. */

/** LED temperature for a pulse.
 * @param port  0 to 49.
 * @param output  1 or 2.
 * @param width  pulse width, µs.
 * @param current  drive current, A.
 * @param temperature  receives the LED temperature.
 * @returns 0; API_INVALID_CHAN_ERR (45536) before anything is sent; a backend status. */
VANTORLIB_API uint16_t api_calc_led_temp(uint8_t port, uint8_t output, uint32_t width,
                                         float current, float* temperature);
/** Largest current for a width.
 * @param port  0 to 49.
 * @param output  1 or 2.
 * @param width  pulse width, µs.
 * @param current  receives the largest current, A.
 * @returns 0; API_INVALID_CHAN_ERR (45536) before anything is sent; a backend status. */
VANTORLIB_API uint16_t api_calc_max_current(uint8_t port, uint8_t output, uint32_t width,
                                            float* current);
/** Highest pulse frequency, in hertz, for a width and a current.
 * @param port  0 to 49.
 * @param output  1 or 2.
 * @param width  pulse width, µs.
 * @param current  drive current, A.
 * @param frequency  receives the frequency, Hz.
 * @returns 0; API_INVALID_CHAN_ERR (45536) before anything is sent; a backend status. */
VANTORLIB_API uint16_t api_calc_max_freq(uint8_t port, uint8_t output, uint32_t width,
                                         float current, uint16_t* frequency);
/** Largest width for a current.
 * @param port  0 to 49.
 * @param output  1 or 2.
 * @param current  drive current, A.
 * @param width  receives the largest width, µs.
 * @returns 0; API_INVALID_CHAN_ERR (45536) before anything is sent; a backend status. */
VANTORLIB_API uint16_t api_calc_max_width(uint8_t port, uint8_t output, float current,
                                          uint32_t* width);
/** Supply voltage for a pulse.
 * @param port  0 to 49.
 * @param output  1 or 2.
 * @param width  pulse width, µs.
 * @param current  drive current, A.
 * @param voltage  receives the supply voltage, V.
 * @returns 0; API_INVALID_CHAN_ERR (45536) before anything is sent; a backend status. */
VANTORLIB_API uint16_t api_calc_supply_voltage(uint8_t port, uint8_t output, uint32_t width,
                                               float current, float* voltage);

/* ---- Network discovery and addressing ----------------------------------- */

/** Finds second-generation controllers on the local private networks.
 *
 * Sends "*IDN?;" by UDP to port 1235 at the broadcast address of each local
 * IPv4 interface with a private address (10.0.0.0/8, 172.16.0.0/12,
 * 192.168.0.0/16; at most 8 interfaces, one address each), all at once,
 * and collects the senders of the replies that identify a controller:
 * interface by interface in the order the interfaces are listed, each
 * interface's in order of arrival.  A controller that answers twice on one
 * interface is listed once; one seen on two interfaces appears twice.
 * Needs no open port.  Blocks until every interface has been quiet for one
 * second after its last reply (about one second in all, however many
 * interfaces), and at most 10 seconds however many replies come.
 *
 * The environment variable VANTOR_DISCOVERY_INTERFACES, a comma-separated
 * list of interface names, confines the search to those interfaces.
 *
 * @param addresses  the caller's array of max entries: IPv4 addresses in
 *                   network byte order (first octet in the lowest byte).
 * @param max        capacity of addresses; the search stops once the list
 *                   is full with answers no later reply could displace.
 * @param count      receives the number of entries filled.
 * @returns 0, also when nothing was found or a socket failed;
 *          TKCMDSET_INVALID_PARAM_ERR (65014) when addresses or count is NULL
 *          (count, when given, is set to 0). */
VANTORLIB_API uint16_t api_get_vantor_addrs(uint32_t* addresses, uint16_t max, uint16_t* count);

/** Reads the controller's IPv4 settings and MAC address (two commands).
 * @param port  0 to 49.
 * @param address,mask,gateway  at least API_IPV4_TEXT_SIZE (16) bytes each:
 *                  "192.168.1.50"; set to "" first.
 * @param mac       at least API_MAC_TEXT_SIZE (18) bytes: "00:1B:2C:3D:4E:5F",
 *                  upper-case; written only on success.
 * @returns 0 or the first backend failure. */
VANTORLIB_API uint16_t api_get_vantor_ipaddr(uint8_t port, char* address, char* mask, char* gateway,
                                             char* mac);

/** Changes the controller's IPv4 settings (one command).  Each text is four
 * decimal numbers 0 to 255 separated by points ("192.168.1.50").  The
 * controller may take the new address at once: the connection is the
 * client's to reopen.
 * @param port  0 to 49.
 * @param address  the IPv4 address.
 * @param mask  the subnet mask.
 * @param gateway  the gateway.
 * @returns 0; TKCMDSET_INVALID_PARAM_ERR (65014) when a text is NULL or not
 *          such an address, nothing sent; otherwise the command's status. */
VANTORLIB_API uint16_t api_set_vantor_ipaddr(uint8_t port, const char* address, const char* mask,
                                             const char* gateway);

/** Sets a second-generation controller's MAC address and IPv4 address back to
 * the values stored at manufacture, with mask 255.255.255.0 and the address
 * itself as gateway (reads the manufacturing block, then two commands).
 * @param port  0 to 49.
 * @returns 0; API_NOT_ON_FIRST_GENERATION on a first-generation port,
 *          nothing sent; a failure of reading the manufacturing block;
 *          API_INVALID_CONFIG_CRC_ERR (45534) when that block fails its
 *          checksum, nothing changed; otherwise the first failure of setting
 *          the MAC and the IPv4 address (both are attempted). */
VANTORLIB_API uint16_t api_reset_default_tcp(uint8_t port);

#ifdef __cplusplus
}
#endif

#endif /* VANTORLIB_H */
