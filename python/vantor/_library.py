"""The C libraries, loaded once per process, with every function the package
calls declared exactly as the public headers declare it."""

from __future__ import annotations

import ctypes
import os
from ctypes import POINTER, c_char_p, c_float, c_int, c_uint8, c_uint16, c_uint32

SONAME = "libvantorlib.so.2"
PATH_VARIABLE = "VANTORLIB_PATH"


class ChannelConfig(ctypes.Structure):
    """One output's settings as the library exchanges them (24 bytes)."""

    _fields_ = [
        ("input", c_uint8),
        ("trigger", c_uint8),
        ("mode", c_uint8),
        ("repeat", c_uint32),
        ("pulseDelay", c_uint16),
        ("current", c_float),
        ("pulseWidth", c_uint32),
        ("offTime", c_uint32),
    ]


assert ctypes.sizeof(ChannelConfig) == 24

_u8p = POINTER(c_uint8)
_status = c_uint16

# name: (restype, argtypes)
_DECLARATIONS = {
    "api_init": (_status, [c_uint8, c_char_p, c_char_p]),
    "api_connect": (_status, [c_uint8, c_char_p, c_char_p]),
    "api_connected_device": (c_int, [c_uint8]),
    "api_shutdown": (_status, [c_uint8]),
    "api_get_errors": (_status, [c_uint8, POINTER(c_uint16), _u8p]),
    "api_get_vantor_version": (_status, [c_uint8, c_char_p, c_char_p, c_char_p]),
    "api_usb_access_denied": (c_int, []),
    "api_get_channel_config": (_status, [c_uint8, c_uint8, c_uint8, POINTER(ChannelConfig)]),
    "api_set_channel_config": (_status, [c_uint8, c_uint8, c_uint8, POINTER(ChannelConfig)]),
    "api_get_configuration": (_status, [c_uint8, _u8p, _u8p, _u8p, _u8p]),
    "api_set_configuration": (_status, [c_uint8, _u8p, _u8p, c_uint8, c_uint8]),
    "api_get_light_data2": (_status, [c_uint8, c_uint8, c_char_p]),
    "api_trigger": (_status, [c_uint8, c_uint8]),
    "api_calc_max_current": (_status, [c_uint8, c_uint8, c_uint32, POINTER(c_float)]),
    "api_calc_max_width": (_status, [c_uint8, c_uint8, c_float, POINTER(c_uint32)]),
    "api_calc_max_freq": (_status, [c_uint8, c_uint8, c_uint32, c_float, POINTER(c_uint16)]),
    "api_get_vantor_addrs": (_status, [POINTER(c_uint32), c_uint16, POINTER(c_uint16)]),
    "api_get_vantor_ipaddr": (_status, [c_uint8, c_char_p, c_char_p, c_char_p, c_char_p]),
    "api_set_vantor_ipaddr": (_status, [c_uint8, c_char_p, c_char_p, c_char_p]),
    "api_reset_default_tcp": (_status, [c_uint8]),
    # The two generations' own status queries give the status word apart
    # from the query's status, which api_get_status folds into one number.
    "tkcmdset_status": (_status, [c_uint8, POINTER(c_uint16)]),
    "kdx8_status": (_status, [c_uint8, POINTER(c_uint32)]),
    # Each generation's catalogue, asked directly: the API's own lookup
    # follows whatever controller port 0 holds.
    "tkcmdset_get_error_name": (_status, [c_uint16, c_char_p, c_uint16]),
    "tkcmdset_get_error_text": (_status, [c_uint16, c_char_p, c_uint16]),
    "kdx8_get_error_name": (_status, [c_uint16, c_char_p, c_uint16]),
    "kdx8_get_error_text": (_status, [c_uint16, c_char_p, c_uint16]),
}


def _load() -> ctypes.CDLL:
    path = os.environ.get(PATH_VARIABLE) or SONAME
    library = ctypes.CDLL(path)
    # The second-generation and first-generation libraries are vantorlib's
    # own dependencies: a lookup through its handle finds their exports.
    for name, (restype, argtypes) in _DECLARATIONS.items():
        function = getattr(library, name)
        function.restype = restype
        function.argtypes = argtypes
    return library


lib = _load()
