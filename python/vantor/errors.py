"""The exceptions of the package, and the catalogue names and texts of the
libraries' status codes."""

from __future__ import annotations

import builtins
import ctypes
from typing import Any, Optional

from ._library import lib

# Codes the package tests for by number; the catalogues hold their names.
DEVICE_NOT_FOUND = 55335  # second generation, USB
KDX8_DEVICE_NOT_FOUND = 35532
NOT_ON_FIRST_GENERATION = 45525  # vantorlib's own, without a catalogue row
NOT_FOUND_CODES = {DEVICE_NOT_FOUND, KDX8_DEVICE_NOT_FOUND}
# Nothing answers at the address: socket, name, refused connection.
_NOTHING_AT_ADDRESS = {54735, 54734, 35529, 35530}
_TIME_OUTS = {55429, 55432, 54733, 35523, 35528}
_BUSY = {55334, 35533}  # the port's lock stayed taken for 2000 ms
LOWEST_CONTROLLER_CODE = 64536  # -1000: the controller's own refusals

_KDX8_RANGE = range(25537, 35537)  # -39999 to -30000
_API_RANGE = range(35537, 45537)  # -29999 to -20000, the API's block among them

UDEV_HINT = (
    "install the udev rule 70-vantor-controller.rules, then plug the controller in again"
)


def _look_up(function: Any, code: int) -> str:
    buffer = ctypes.create_string_buffer(400)
    function(code, buffer, len(buffer) - 1)
    return buffer.value.decode("latin-1").rstrip(" ")


def _first_generation_catalogue(code: int, generation: Optional[int]) -> bool:
    # Each library raises codes of its own block; codes of the controller
    # and of the transports mean what the controller's generation says.
    if code in _KDX8_RANGE:
        return True
    if code in _API_RANGE:
        return False
    return generation == 1


# Codes the libraries raise without a catalogue row, named as their headers
# name them.
_HEADER_NAMES = {
    NOT_ON_FIRST_GENERATION: ("API_NOT_ON_FIRST_GENERATION",
                              "The operation is not available on a first-generation controller."),
    55327: ("TKCMDSET_DEVICE_OPEN_FAILED", "The USB controller was found but cannot be opened."),
    45526: ("API_SOCKETS_FAILED", "The network search could not open its sockets."),
}


def status_name(code: int, generation: Optional[int] = None) -> str:
    """The catalogue name of a status code, e.g. ``"TKTCP_READ_TIMEOUT_ERR"``.

    ``generation`` (1 or 2) picks the catalogue of the controller the code
    came from; codes raised by one library are named by it whatever it is.
    """
    if code in _HEADER_NAMES:
        return _HEADER_NAMES[code][0]
    if _first_generation_catalogue(code, generation):
        return _look_up(lib.kdx8_get_error_name, code)
    return _look_up(lib.tkcmdset_get_error_name, code)


def status_text(code: int, generation: Optional[int] = None) -> str:
    """The catalogue's sentence for a status code; as :func:`status_name`."""
    if code in _HEADER_NAMES:
        return _HEADER_NAMES[code][1]
    if _first_generation_catalogue(code, generation):
        return _look_up(lib.kdx8_get_error_text, code)
    return _look_up(lib.tkcmdset_get_error_text, code)


class ControllerError(Exception):
    """A call to a controller failed.

    Attributes:
        code: the libraries' unsigned 16-bit status, or ``None`` for a
            failure the package itself detected (a ``timeout=`` that ran out,
            a port already in use).
        name: the status's catalogue name (``"TKTCP_READ_TIMEOUT_ERR"``).
        text: the catalogue's sentence for it.
        what: what the package was doing (``"reading the settings of output 1"``).
    """

    def __init__(self, what: str, code: Optional[int] = None, generation: Optional[int] = None,
                 text: Optional[str] = None) -> None:
        self.what = what
        self.code = code
        self.name = status_name(code, generation) if code is not None else None
        self.text = status_text(code, generation) if code is not None else (text or "")
        if code is not None:
            message = f"{what}: {self.name} ({code}): {self.text}"
        else:
            message = f"{what}: {self.text}" if self.text else what
        super().__init__(message)


class NotFoundError(ControllerError, LookupError):
    """No controller at that USB port or address."""


class TimeoutError(ControllerError, builtins.TimeoutError):
    """The controller did not answer in time, or ``timeout=`` ran out; worth trying again."""


class BusyError(TimeoutError):
    """Another thread or process kept the controller's port for longer than 2 s."""


class PermissionDeniedError(ControllerError, builtins.PermissionError):
    """The controller's USB device may not be opened by this user.

    The message carries the fix: install the udev rule, then plug the
    controller in again.
    """


class SharedStateError(ControllerError):
    """Opening this controller would mix its state with another's in the library."""


class LimitError(ValueError):
    """A value lies beyond its range or the light head's limit; nothing was written.

    Attributes:
        field: the setting's name (``"current"``).
        value: the value asked for.
        limit: the limit it crosses.
        output: the output, or ``None`` where the range is the same for both.
    """

    def __init__(self, message: str, field: str, value: Any, limit: Any,
                 output: Optional[int] = None) -> None:
        super().__init__(message)
        self.field = field
        self.value = value
        self.limit = limit
        self.output = output


class ProfileError(ValueError):
    """A profile file is not a profile the package will program."""


class AdjustedError(Exception):
    """The controller keeps settings other than those written.

    Attributes:
        kept: the :class:`~vantor.PulseSettings` the controller kept.
        differences: ``(field, asked, kept)`` for each field that differs.
    """

    def __init__(self, output: int, kept: Any, differences: list[tuple[str, Any, Any]]) -> None:
        from .settings import CAMEL_NAMES, value_text
        listed = ", ".join(f"{CAMEL_NAMES[field]} asked {value_text(asked)} kept "
                           f"{value_text(kept_value)}" for field, asked, kept_value in differences)
        super().__init__(f"output {output} keeps other settings than written: {listed}")
        self.kept = kept
        self.differences = differences


def error_for(what: str, code: int, generation: Optional[int] = None) -> ControllerError:
    """The exception that fits a failed call's status."""
    if code in NOT_FOUND_CODES or code in _NOTHING_AT_ADDRESS:
        return NotFoundError(what, code, generation)
    if code in _BUSY:
        return BusyError(what, code, generation)
    if code in _TIME_OUTS:
        return TimeoutError(what, code, generation)
    return ControllerError(what, code, generation)


def is_controller_refusal(code: int) -> bool:
    """The controller understood and said no, as opposed to not being reached."""
    return code >= LOWEST_CONTROLLER_CODE
