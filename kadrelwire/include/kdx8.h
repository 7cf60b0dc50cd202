/** @file
 * kadrelwire: the first-generation two-output LED strobe controller, over USB
 * HID or TCP.  The wire protocol is described in
 * docs/first-generation-protocol.md.
 *
 * Conventions of every function below:
 *  - port is 0 to 49; a port of 50 or higher gives KDX8_INVALID_PORT_ERR
 *    before anything is sent.  Outputs and trigger inputs are 1 and 2.
 *  - The result is a status: 0 on success, otherwise a KDX8_* code of the
 *    catalogue (kdx8_status.def).  Codes 65535 down to 64536 are the
 *    controller's own refusals, passed on unchanged.
 *  - Results go through caller pointers, which must not be NULL
 *    (KDX8_INVALID_ARGUMENT_ERR, nothing sent).  They are written only on
 *    success unless a function says "cleared": such a result is zeroed
 *    first, so it reads zero (or an empty text) after any failure.
 *  - Every command is one request and one answer.  Threads of one process
 *    take turns on a port; a thread that waits longer than 2000 ms for its
 *    turn gets KDX8_PORT_BUSY_ERR.  Nothing serialises separate processes:
 *    give each controller to one process.
 *  - The answer is waited for 4000 ms unless a function says otherwise
 *    (KDX8_TIMEOUT_ERR); a function that moves its data in chunks waits
 *    that long for each chunk's answer.  A late answer is recognised by its
 *    sequence number and never taken for the answer of a later command.
 *  - Nothing here allocates memory that outlives a call, and no call
 *    allocates at all once its port is open.
 */
#ifndef KDX8_H
#define KDX8_H

#include <stdint.h>

#if defined(KADRELWIRE_BUILD)
#define KDX8_API __attribute__((visibility("default")))
#else
#define KDX8_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Guarded: the status codes may reach a file through another header of the
 * SDK as well. */
#ifndef KDX8_STATUS_CODE_DEFINED
#define KDX8_STATUS_CODE_DEFINED
/** Status codes, from the one catalogue that also gives the names and texts
 * of kdx8_get_error_name and kdx8_get_error_text.  Every code with its name
 * and text: @ref status_codes_kadrelwire. */
enum kdx8_status_code {
#define KDX8_STATUS(name, code, text) name = code,
#include "kdx8_status.def"
#undef KDX8_STATUS
  KDX8_OK = 0 /**< success */
};
#endif

/* The USB identity of a first-generation controller. */
/** The controller's USB vendor. */
#define KDX8_USB_VENDOR_ID 0x0483
/** The first-generation controller's USB product. */
#define KDX8_USB_PRODUCT_ID 0x5A3B

/** The controller's TCP port when the user setting "TCP Port" is missing. */
#define KDX8_DEFAULT_TCP_PORT 1234

/* Size of the caller buffers of the functions below. */
/** Versions and serial number. */
#define KDX8_ID_TEXT_SIZE 20
/** Error names and texts. */
#define KDX8_ERROR_TEXT_SIZE 400
/** The buffer of kdx8_get_lighthead_data. */
#define KDX8_LIGHTHEAD_BUFFER_SIZE 376

/* ---- Ports and connection -------------------------------------------- */

/** Opens the first-generation USB controller for a port.
 *
 * Without a serial number, port N is the (N+1)-th controller (vendor 0x0483,
 * product 0x5A3B) in enumeration order, and it must report product as its
 * USB product string.  With a serial number, a controller with that serial
 * wins when it comes before the port's counted controller.  A connection the
 * port already had (USB or TCP) is closed first, so a failed call leaves the
 * port closed.
 *
 * @param port  0 to 49.
 * @param product  the product string, 1 to 125 characters (the
 *                 controllers report "Orv Vantor 58 Controller").
 * @param serial   NULL or empty, or the serial number to look for.
 * @returns 0; KDX8_INVALID_PORT_ERR; KDX8_INVALID_ARGUMENT_ERR for a missing,
 *          empty or too long product string; KDX8_DEVICE_NOT_FOUND_ERR;
 *          KDX8_DEVICE_OPEN_ERR. */
KDX8_API uint16_t kdx8_init_ex(uint8_t port, const char* product, const char* serial);

/** Connects a port to a first-generation controller over TCP.
 *
 * The TCP port number is the user setting "TCP Port" (a 32-bit number kept
 * under $XDG_CONFIG_HOME, shared with the second-generation library), 1234
 * when it is missing or unusable.  A connection the port already had is
 * closed first.
 *
 * @param port  0 to 49.
 * @param reserved  ignored; may be NULL.
 * @param host      a dotted IPv4 address, or a host name, which the system
 *                  resolver looks up (its wait is the resolver's own),
 *                  optionally followed by ":PORT" (1 to 65535), which is
 *                  used instead of "TCP Port" for this connection only.
 * @returns 0; KDX8_INVALID_PORT_ERR; KDX8_INVALID_ARGUMENT_ERR for a NULL
 *          host; KDX8_BAD_HOST_ERR; KDX8_SOCKET_ERR; KDX8_CONNECT_ERR;
 *          KDX8_CONNECT_TIMEOUT_ERR.
 * Time-out: 4000 ms for the connection to be established. */
KDX8_API uint16_t kdx8_connect(uint8_t port, const char* reserved, const char* host);

/** Closes the port's connection.  On TCP the library half-closes first and
 * waits up to 500 ms for the controller to close its side.
 * @param port  0 to 49.
 * @returns 0, also when nothing was open; KDX8_INVALID_PORT_ERR;
 *          KDX8_PORT_BUSY_ERR when a command of another thread keeps the
 *          port for longer than 2000 ms. */
KDX8_API uint16_t kdx8_shutdown(uint8_t port);

/** The library's version: major in the high byte, minor in the low one
 * (0x0100 for 1.0).  Needs no port.
 * @returns 0x0100. */
KDX8_API uint16_t kdx8_get_dll_version(void);

/* ---- Error catalogue --------------------------------------------------- */

/** Writes the status code's symbolic name ("KDX8_TIMEOUT_ERR"), "KDX8_OK"
 * for 0 and "Unknown Error" for a code the catalogue does not hold.
 *
 * @param buffer  receives the name, always NUL-terminated; a name that does
 *                not fit is cut.  Every name is shorter than 400 bytes.
 * @param length  bytes available at buffer.
 * @param code  any 16-bit status.
 * @returns 0; KDX8_INVALID_ARGUMENT_ERR for a NULL buffer or length 0. */
KDX8_API uint16_t kdx8_get_error_name(uint16_t code, char* buffer, uint16_t length);

/** Writes the status code's text for people, "No further information." for
 * a code the catalogue does not hold; otherwise as kdx8_get_error_name.
 * @param code  any 16-bit status.
 * @param buffer  receives the text, always NUL-terminated; a text that does not fit is cut.
 * @param length  bytes available at buffer.
 * @returns as kdx8_get_error_name. */
KDX8_API uint16_t kdx8_get_error_text(uint16_t code, char* buffer, uint16_t length);

/* ---- Identity, status and diagnostics ---------------------------------- */

/** Reads the controller's 16-bit status word into the low 16 bits of word
 * (the high 16 bits are 0); cleared.
 * @param port  0 to 49.
 * @param word  receives the status word, 0 for a healthy controller.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_status(uint8_t port, uint32_t* word);

/** Read the firmware version, hardware version and serial number texts.
 * @param port  0 to 49.
 * @param text  at least KDX8_ID_TEXT_SIZE bytes; receives at most 19
 *              characters and a NUL; cleared (empty after a failure).
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_fw_version(uint8_t port, char* text);
/** Reads the hardware version text, as kdx8_fw_version.
 * @param port  0 to 49.
 * @param text  at least KDX8_ID_TEXT_SIZE bytes; cleared.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_hw_version(uint8_t port, char* text);
/** Reads the serial number text, as kdx8_fw_version.
 * @param port  0 to 49.
 * @param text  at least KDX8_ID_TEXT_SIZE bytes; cleared.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_serial_number(uint8_t port, char* text);

/** Runs one of the controller's diagnostics (selector 0 to 3).
 * Time-out: 6000 ms.
 * @param port  0 to 49.
 * @param selector  0 to 3.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_run_diags(uint8_t port, uint8_t selector);

/** Runs a special function of the controller.
 *
 * Functions: 81 (value 0) reads the attached light head's identification
 * number; 96 (value = output) measures the output's drive current, the
 * result being the bits of a float in A; 112 (value 0) reads the user data
 * word; 113 (value = output) reads the output's mode code in the low byte
 * (1 single pulse, 33 pulse train, 5 continuous, 8 internal test trigger);
 * 114 (output * 256 + 1) makes the output continuous; 2326 with value 0
 * restarts the internal trigger generator, with output * 256 + rate (rate
 * 1 to 255 Hz) puts the output on the internal trigger.
 * Time-out: 6000 ms.
 *
 * @param port  0 to 49.
 * @param function  the function code (above).
 * @param value  its argument (above).
 * @param result  receives the controller's 32-bit answer; may be NULL, in
 *                which case the answer is dropped.  Cleared when not NULL.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_special(uint8_t port, uint16_t function, uint32_t value, uint32_t* result);

/** Reads measurement channel 0 (supply), 1 (48 V rail) or 2 and 3 (outputs 1
 * and 2).
 * @param port  0 to 49.
 * @param value  receives the bits of a float in V; cleared.
 * @param channel  0 to 3 (above).
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_get_volts(uint8_t port, uint8_t channel, uint32_t* value);

/** Fires an output once, as a trigger edge on its input would.
 * @param port  0 to 49.
 * @param output  the output, 1 or 2.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_trigger(uint8_t port, uint8_t output);

/* ---- Pulse, repeat and trigger map -------------------------------------- */

/** Reads an output's pulse: width (µs), delay (µs) and current (A); all
 * three cleared.
 * @param port  0 to 49.
 * @param output  the output, 1 or 2.
 * @param width  receives the pulse width, µs.
 * @param delay  receives the delay from trigger to pulse, µs.
 * @param current  receives the drive current, A.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_get_pulse(uint8_t port, uint8_t output, uint32_t* width, uint16_t* delay,
                                 float* current);

/** Sets an output's pulse.  This makes the output single-pulse; a pulse
 * train, continuous mode or the internal trigger are chosen afterwards
 * (kdx8_set_repeat, kdx8_special).
 * Time-out: 5000 ms, the supply may have to settle.
 * @param port  0 to 49.
 * @param output  the output, 1 or 2.
 * @param width  pulse width, µs.
 * @param delay  delay from trigger to pulse, µs.
 * @param current  drive current, A.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_set_pulse(uint8_t port, uint8_t output, uint32_t width, uint16_t delay,
                                 float current);

/** Reads an output's pulse train: off time between pulses (µs) and pulse
 * count; both cleared.
 * @param port  0 to 49.
 * @param output  the output, 1 or 2.
 * @param off_time  receives the time between pulses, µs.
 * @param count  receives the number of pulses.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_get_repeat(uint8_t port, uint8_t output, uint32_t* off_time,
                                  uint16_t* count);

/** Sets an output's pulse train.  A count of 2 or more makes the output a
 * pulse train, 0 or 1 single-pulse.
 * Time-out: 5000 ms.
 * @param port  0 to 49.
 * @param output  the output, 1 or 2.
 * @param off_time  time between pulses, µs.
 * @param count  number of pulses.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_set_repeat(uint8_t port, uint8_t output, uint32_t off_time, uint16_t count);

/** Reads which outputs a trigger input fires: mask bit 0 output 1, bit 1
 * output 2; edge nonzero rising, 0 falling; both cleared.
 * @param port  0 to 49.
 * @param input  the trigger input, 1 or 2.
 * @param mask  receives the outputs it fires.
 * @param edge  receives the edge.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_get_trigger_map(uint8_t port, uint8_t input, uint8_t* mask, uint8_t* edge);

/** Sets which outputs a trigger input fires and on which edge.
 * @param port  0 to 49.
 * @param input  the trigger input, 1 or 2.
 * @param mask  the outputs it fires: bit 0 output 1, bit 1 output 2.
 * @param edge  nonzero rising, 0 falling.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_set_trigger_map(uint8_t port, uint8_t input, uint8_t mask, uint8_t edge);

/** Reads the attached light head's identification text.
 * @param port  0 to 49.
 * @param buffer  KDX8_LIGHTHEAD_BUFFER_SIZE bytes; receives the text (at most
 *                15 characters) and a NUL at its start; byte 0 cleared.
 * @returns 0; KDX8_CTL_NO_LIGHTHEAD_ERR without a light head. */
KDX8_API uint16_t kdx8_get_lighthead_data(uint8_t port, void* buffer);

/* ---- EEPROM and network identity ---------------------------------------- */

/* The block functions move length bytes of EEPROM in chunks of at most 112
 * (read) and 109 (write) bytes, each its own command.  A transfer stops at
 * the first failing chunk and returns its status; the chunks before it stay
 * read or written.  A length of 0 returns 0 and sends nothing; a range that
 * runs past address 65535 gives KDX8_INVALID_ARGUMENT_ERR and sends nothing.
 * The controller refuses ranges outside its memory (KDX8_CTL_EEPROM_RANGE_ERR).
 * Blocks the controller keeps: its configuration at 0 (127 bytes), the
 * channel defaults at 512 (256 bytes), client data at 4480 (128 bytes). */
/** Reads length bytes of EEPROM at address into buffer.
 * @param port  0 to 49.
 * @param address  the first EEPROM byte.
 * @param buffer  receives length bytes.
 * @param length  bytes to read.
 * @returns 0; KDX8_INVALID_ARGUMENT_ERR for a range past address 65535;
 *          otherwise the first failing chunk's status. */
KDX8_API uint16_t kdx8_read_eemem_block(uint8_t port, uint32_t address, uint8_t* buffer,
                                        uint16_t length);
/** Writes length bytes of buffer to EEPROM at address.
 * @param port  0 to 49.
 * @param address  the first EEPROM byte.
 * @param buffer  length bytes to write.
 * @param length  bytes to write.
 * @returns 0; KDX8_INVALID_ARGUMENT_ERR for a range past address 65535;
 *          otherwise the first failing chunk's status. */
KDX8_API uint16_t kdx8_write_eemem_block(uint8_t port, uint32_t address, const uint8_t* buffer,
                                         uint16_t length);

/** Read and set the controller's IPv4 address, subnet mask and gateway, each
 * with the first dotted octet in the most significant byte (192.168.1.20 is
 * 0xC0A80114).  The controller keeps them in its configuration block.
 * @param port  0 to 49.
 * @param address  receives the IPv4 address.
 * @param mask  receives the subnet mask.
 * @param gateway  receives the gateway.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_get_ip(uint8_t port, uint32_t* address, uint32_t* mask, uint32_t* gateway);
/** Sets the controller's IPv4 address, subnet mask and gateway (as above).
 * @param port  0 to 49.
 * @param address  the IPv4 address.
 * @param mask  the subnet mask.
 * @param gateway  the gateway.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_set_ip(uint8_t port, uint32_t address, uint32_t mask, uint32_t gateway);

/** Reads the 6 bytes of the controller's MAC address in transmission order.
 * @param port  0 to 49.
 * @param mac  receives the 6 bytes; written only on success.
 * @returns 0, or a KDX8_* status (the controller's refusals among them). */
KDX8_API uint16_t kdx8_get_mac(uint8_t port, uint8_t mac[6]);

/* ---- Limit calculations ------------------------------------------------ */

/* The controller computes these limits from the ratings of the attached light
 * head.  Widths are µs, currents A.  Each result is written only on success.
 * KDX8_CTL_CALC_RANGE_ERR when the controller cannot compute the figure. */

/** LED temperature in °C for a pulse.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2.
 * @param width  pulse width, µs.
 * @param current  drive current, A.
 * @param temperature  receives the temperature, °C.
 * @returns 0, or a KDX8_* status; KDX8_CTL_CALC_RANGE_ERR when the controller
 *          cannot compute the figure. */
KDX8_API uint16_t kdx8_calc_led_temp(uint8_t port, uint8_t channel, uint32_t width, float current,
                                     float* temperature);
/** Largest current for a width.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2.
 * @param width  pulse width, µs.
 * @param current  receives the largest current, A.
 * @returns 0, or a KDX8_* status; KDX8_CTL_CALC_RANGE_ERR when the controller
 *          cannot compute the figure. */
KDX8_API uint16_t kdx8_calc_max_current(uint8_t port, uint8_t channel, uint32_t width,
                                        float* current);
/** Largest width for a current.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2.
 * @param current  drive current, A.
 * @param width  receives the largest width, µs.
 * @returns 0, or a KDX8_* status; KDX8_CTL_CALC_RANGE_ERR when the controller
 *          cannot compute the figure. */
KDX8_API uint16_t kdx8_calc_max_width(uint8_t port, uint8_t channel, float current,
                                      uint32_t* width);
/** Highest pulse frequency, in hertz, for a width and a current.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2.
 * @param width  pulse width, µs.
 * @param current  drive current, A.
 * @param frequency  receives the frequency, Hz.
 * @returns 0, or a KDX8_* status; KDX8_CTL_CALC_RANGE_ERR when the controller
 *          cannot compute the figure. */
KDX8_API uint16_t kdx8_calc_max_freq(uint8_t port, uint8_t channel, uint32_t width, float current,
                                     uint16_t* frequency);
/** Supply voltage in V that a pulse needs.
 * @param port  0 to 49.
 * @param channel  the output, 1 or 2.
 * @param width  pulse width, µs.
 * @param current  drive current, A.
 * @param voltage  receives the voltage, V.
 * @returns 0, or a KDX8_* status; KDX8_CTL_CALC_RANGE_ERR when the controller
 *          cannot compute the figure. */
KDX8_API uint16_t kdx8_calc_supply_voltage(uint8_t port, uint8_t channel, uint32_t width,
                                           float current, float* voltage);

#ifdef __cplusplus
}
#endif

#endif /* KDX8_H */
