"""Strobe controllers of both generations from Python.

A thin layer over the C library ``libvantorlib.so.2`` (through ctypes): the
installed one by its soname, or the file that ``VANTORLIB_PATH`` names.

    import vantor

    with vantor.connect(host="192.168.1.50") as ctl:
        print(ctl.info())
        ctl.output(1).write(current=2.5, pulse_width=300, save=True)

Threads: a Controller is used from one thread at a time; several
controllers may be used from several threads at once (see
:class:`Controller`).
"""

from .controller import Controller, ErrorEntry, Info, Output, connect
from .discovery import UsbController, discover, usb_controllers
from .errors import (AdjustedError, BusyError, ControllerError, LimitError, NotFoundError,
                     PermissionDeniedError, ProfileError, SharedStateError, TimeoutError,
                     status_name, status_text)
from .profiles import read_profile, write_profile
from .settings import (DeviceSettings, Edge, Limits, Mode, NetworkSettings, PulseSettings, Slew,
                       TriggerSource)

__version__ = "2.2.0"

__all__ = [
    "AdjustedError", "BusyError", "Controller", "ControllerError", "DeviceSettings", "Edge",
    "ErrorEntry", "Info", "LimitError", "Limits", "Mode", "NetworkSettings", "NotFoundError",
    "Output", "PermissionDeniedError", "ProfileError", "PulseSettings", "SharedStateError",
    "Slew", "TimeoutError", "TriggerSource", "UsbController", "connect", "discover",
    "read_profile", "status_name", "status_text", "usb_controllers", "write_profile",
]
