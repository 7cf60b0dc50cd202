/* Compiles only when the status codes that vantorlib returns have their names
 * and numbers, whichever of the SDK's headers a client includes and in which
 * order.  The names are those the interface's documentation uses. */
#if defined(LIBRARY_HEADERS_FIRST)
#include <kdx8.h>
#include <tkcmdset.h>
#include <vantorlib.h>
#elif defined(LIBRARY_HEADERS_LAST)
#include <vantorlib.h>
#include <tkcmdset.h>
#include <kdx8.h>
#else
#include <vantorlib.h>
#endif

#ifdef __cplusplus
#define CHECK_CODE(name, value) static_assert(name == value, #name)
#else
#define CHECK_CODE(name, value) _Static_assert(name == value, #name)
#endif

/* vantorlib's own, both generations' catalogues at their ends and in their
 * middle, and a second-generation code that has no catalogue row. */
CHECK_CODE(API_NOT_ON_FIRST_GENERATION, 45525u);
CHECK_CODE(API_SOCKETS_FAILED, 45526u);
CHECK_CODE(API_INVALID_CHAN_ERR, 45536);
CHECK_CODE(API_INVALID_LIGHTHEAD_CRC_ERR, 45529);
CHECK_CODE(IODIG_INVALID_IN_ERR, 65506);
CHECK_CODE(TKLIGHT_NOT_PRESENT_ERR, 65185);
CHECK_CODE(TKCMDSET_INVALID_PARAM_ERR, 65014);
CHECK_CODE(TKUSB_INVALID_PORT_ERR, 55436);
CHECK_CODE(TKCMDSET_DEVICE_NOT_FOUND_ERR, 55335);
CHECK_CODE(TKCMDSET_CRC_ERR, 55329);
CHECK_CODE(TKTCP_READ_TIMEOUT_ERR, 54733);
CHECK_CODE(TKCMDSET_DEVICE_OPEN_FAILED, 55327u);
CHECK_CODE(TKCMDSET_OK, 0);
CHECK_CODE(KDX8_CTL_BAD_FRAME_ERR, 65535);
CHECK_CODE(KDX8_TIMEOUT_ERR, 35523);
CHECK_CODE(KDX8_BAD_RESPONSE_ERR, 35521);
CHECK_CODE(KDX8_OK, 0);
