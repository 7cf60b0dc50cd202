/*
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
 *    4000 ms unless a function says otherwise.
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

/* Status codes: every known nonzero status, from the one catalogue that also
 * gives the names and texts of tkcmdset_get_error_name/_text. */
enum tkcmdset_status_code {
#define TKCMDSET_STATUS(name, code, text) name = code,
#include "tkcmdset_status.def"
#undef TKCMDSET_STATUS
  TKCMDSET_OK = 0
};

/* The chosen USB device could not be opened.  The catalogue has no row for it,
 * so its name reads "Unknown Error". */
#define TKCMDSET_DEVICE_OPEN_FAILED 55327u

/* ---- Ports and connection -------------------------------------------- */

/* ---- Error catalogue --------------------------------------------------- */

/* ---- Identity, status and diagnostics ---------------------------------- */

/* ---- Pulse configuration and light heads ------------------------------- */

/* ---- Memory, EEPROM and network identity ------------------------------- */

/* ---- Limit calculations ------------------------------------------------ */

#ifdef __cplusplus
}
#endif

#endif /* TKCMDSET_H */
