"""One controller, reached over TCP or USB."""

from __future__ import annotations

import ipaddress
import re
from ctypes import byref, c_uint8, c_uint16, c_uint32
from dataclasses import dataclass, replace
from typing import Any, Callable, Optional, TypeVar, Union

from . import _shared
from ._calls import run_with_deadline, text, text_buffer
from ._library import lib
from .errors import (DEVICE_NOT_FOUND, NOT_FOUND_CODES, UDEV_HINT, ControllerError, NotFoundError,
                     PermissionDeniedError, SharedStateError, error_for, status_name,
                     status_text)
from .output import (Output, check_edges, check_kept, check_light_head, read_channel,
                     read_own_channel, write_channel)
from .profiles import PathLike, read_profile, write_profile
from .settings import DeviceSettings, NetworkSettings, PulseSettings, Slew, checked

T = TypeVar("T")

# The product string the controllers report over USB.
PRODUCT = b"Orv Vantor 58 Controller"
_VERSION_TEXT_SIZE = 20
_LIGHT_TEXT2_SIZE = 16
_IPV4_TEXT_SIZE = 16
_MAC_TEXT_SIZE = 18
# A queue longer than the controller's 32 entries would be a fault; a fault
# must not keep a script waiting for ever.
_MOST_ERRORS = 64
_NO_LIGHT_HEAD = {65185, 65434, 65527}
_FIRMWARE = re.compile(r"6300-000917-004\.(\d{0,3})")
# Above this revision the controller keeps its slew rates and differential
# inputs in a settings block read only at power-up.
_LAST_OLD_FIRMWARE_REVISION = 10
_UNREAD_MARK = 0xFF


# The USB controllers this process holds open by position, so that a listing
# does not open their ports a second time.
_usb_held: dict[int, "Controller"] = {}


def model_name(generation: int) -> str:
    return "Vantor 58" if generation == 1 else "Vantor 58E"


@dataclass(frozen=True)
class Info:
    """What a controller is and how it is, as ``vantorctl info`` shows it."""

    model: str
    generation: int  #: 1 or 2
    firmware: str
    hardware: str
    serial: str
    #: one per output on the second generation, one on the first; None: none attached
    light_heads: tuple[Optional[str], ...]
    status_word: int


@dataclass(frozen=True)
class ErrorEntry:
    """One entry of a controller's error queue."""

    code: int
    name: str
    text: str


def _old_firmware(firmware: str) -> Optional[bool]:
    # The library takes the revision from the same text; a text that names
    # none leaves the library's revision as it was.
    match = _FIRMWARE.match(firmware)
    if match is None or not match.group(1):
        return None
    return int(match.group(1)) <= _LAST_OLD_FIRMWARE_REVISION


def _check_output(output: int) -> int:
    if isinstance(output, bool) or output not in (1, 2):
        raise ValueError(f"output {output!r}: a controller has outputs 1 and 2")
    return output


class Controller:
    """An open controller.  Make one with :func:`vantor.connect`.

    A controller is a context manager that closes its port on exit.  Every
    method sends its requests at once and returns when the answers are in;
    a failure raises :class:`~vantor.ControllerError` (or a subclass) and
    never returns a value read only in part.

    Threads: one Controller is used from one thread at a time.  Several
    controllers may be used from several threads at once: each has a port
    of its own, the libraries serialise the traffic of each port, and the
    package serialises the calls that use the library's process-wide state
    (opening, closing, channel and device settings) with a lock of its own.
    Status reads, triggers, the limits of settings passed in, error queues,
    light heads and network settings run in parallel.
    """

    def __init__(self, *, host: Optional[str], usb: Optional[int], serial: Optional[str],
                 timeout: Optional[float]) -> None:
        self._host = host
        self._usb = usb
        self._serial_asked = serial
        self._timeout = timeout
        self._port: Optional[int] = None
        self._open = False
        self._given_up = False
        self._call_in_flight = False
        self.generation = 0
        self._firmware = self._hardware = self._serial = ""
        self._old_firmware: Optional[bool] = None
        self.name = host or (f"the USB controller {serial}" if serial else f"USB port {usb}")

    # ---- opening and closing ------------------------------------------------

    def _open_port(self) -> None:
        by_position = self._host is None and self._serial_asked is None
        self._port = _shared.claim_port(self._usb if by_position else None)
        try:
            with _shared.library_lock:
                self._connect_and_identify()
        except BaseException:
            _shared.release_port(self._port)
            raise
        self._open = True
        if by_position:
            _usb_held[self._port] = self

    def _open_call(self) -> int:
        if self._host is not None:
            return lib.api_connect(self._port, PRODUCT, self._host.encode())
        serial = self._serial_asked or self._serial or None
        return lib.api_init(self._port, PRODUCT, serial.encode() if serial else None)

    def _connect_and_identify(self) -> None:
        status = self._open_call()
        try:
            if status != 0:
                raise self._open_failure(status)
            self.generation = lib.api_connected_device(self._port)
            if self.generation == 0:
                raise error_for(f"no answer from {self.name}", self._status_query()[0])
            self._read_versions()
        except BaseException:
            # Closing is harmless where nothing opened, and needed where the
            # open succeeded but what followed it failed.
            lib.api_shutdown(self._port)
            _shared.closed_port()
            raise

    def _open_failure(self, status: int) -> ControllerError:
        if self._host is not None:
            return error_for(f"cannot open {self.name}", status)
        error = error_for(f"no controller at {self.name}" if status in NOT_FOUND_CODES
                          else f"cannot open {self.name}", status)
        if not isinstance(error, NotFoundError) and lib.api_usb_access_denied():
            return PermissionDeniedError(
                f"no permission to open {self.name} ({UDEV_HINT})", status)
        return error

    def _read_versions(self) -> None:
        firmware, hardware, serial = (text_buffer(_VERSION_TEXT_SIZE) for _ in range(3))
        status = lib.api_get_vantor_version(self._port, firmware, hardware, serial)
        if status != 0:
            raise self._failure(f"reading the versions of {self.name}", status)
        self._firmware, self._hardware, self._serial = text(firmware), text(hardware), text(serial)
        if self._serial_asked is not None and self._serial != self._serial_asked:
            # Without a device of that serial number the libraries take the
            # port's position instead: that is another controller.
            raise NotFoundError(f"no controller with serial number {self._serial_asked}",
                                DEVICE_NOT_FOUND)
        if self.generation == 2:
            self._old_firmware = _old_firmware(self._firmware)
            _shared.opened_second_generation(self._old_firmware)
            if self._old_firmware and not _shared.claim_old_firmware_settings(self._serial):
                raise SharedStateError(
                    f"cannot open {self.name}",
                    text="the library keeps the slew rates and differential inputs of one "
                         "controller with firmware revision 10 or lower per process, and "
                         "another such controller has used them; use a process of its own")

    def close(self) -> None:
        """Closes the port.  Closing twice is harmless.  After a time-out the
        port is closed when the request still on its way has ended."""
        if not self._open or self._call_in_flight:
            return
        self._open = False
        with _shared.library_lock:
            lib.api_shutdown(self._port)
            _shared.closed_port()
            if _usb_held.get(self._port) is self:
                del _usb_held[self._port]
        _shared.release_port(self._port)

    def __enter__(self) -> "Controller":
        return self

    def __exit__(self, *exception: Any) -> None:
        self.close()

    def __repr__(self) -> str:
        state = "open" if self._open else "closed"
        return f"<vantor.Controller {self.name} {model_name(self.generation)} {state}>"

    # ---- the frame of every call --------------------------------------------

    @property
    def serial(self) -> str:
        """The serial number read when the controller was opened."""
        return self._serial

    @staticmethod
    def open_on_usb_port(port: int) -> Optional["Controller"]:
        """The controller this process holds open at USB port ``port``, if any."""
        with _shared.library_lock:
            return _usb_held.get(port)

    @property
    def port(self) -> int:
        """The library port this controller holds (for diagnostics)."""
        return self._port if self._port is not None else -1

    def _run(self, body: Callable[[], T], what: str) -> T:
        if not self._open or self._given_up:
            reason = "was given up after a time-out" if self._given_up else "is closed"
            raise ControllerError(f"{what}: the controller {self.name} {reason}")
        if self._timeout is None:
            return body()
        return run_with_deadline(body, self._timeout, what, self._give_up,
                                 self._abandoned_call_ended)

    def _give_up(self) -> None:
        self._given_up = True
        self._call_in_flight = True

    def _abandoned_call_ended(self) -> None:
        self._call_in_flight = False
        self.close()

    def _failure(self, what: str, status: int) -> ControllerError:
        return error_for(what, status, self.generation)

    def _own_library_state(self) -> None:
        """Makes the library's firmware revision this controller's again
        when another controller's open or close changed it.  Under the lock."""
        if self.generation != 2 or self._old_firmware is None:
            return
        if _shared.uses_old_firmware_storage() == self._old_firmware:
            return
        status = self._open_call()
        if status != 0:
            raise self._failure(f"re-opening {self.name}", status)
        _shared.opened_second_generation(self._old_firmware)

    def _status_query(self) -> tuple[int, int]:
        if self.generation == 1:
            word32 = c_uint32()
            return lib.kdx8_status(self._port, byref(word32)), word32.value & 0xFFFF
        word = c_uint16()
        return lib.tkcmdset_status(self._port, byref(word)), word.value

    # ---- identity and status -------------------------------------------------

    def status(self) -> int:
        """The controller's 16-bit status word (0 for a healthy controller); one request."""
        if self._timeout is None and self._open and not self._given_up:
            status, word = self._status_query()  # the common poll, kept short
        else:
            status, word = self._run(self._status_query, "reading the status")
        if status != 0:
            raise self._failure(f"reading the status of {self.name}", status)
        return word

    def info(self) -> Info:
        """Model, versions, serial number, light heads and status word."""
        def body() -> Info:
            heads = tuple(self._light_head(output)
                          for output in range(1, 2 if self.generation == 1 else 3))
            status, word = self._status_query()
            if status != 0:
                raise self._failure(f"reading the status of {self.name}", status)
            return Info(model_name(self.generation), self.generation, self._firmware,
                        self._hardware, self._serial, heads, word)
        return self._run(body, "reading the information")

    def _light_head(self, output: int) -> Optional[str]:
        buffer = text_buffer(_LIGHT_TEXT2_SIZE)
        status = lib.api_get_light_data2(self._port, output, buffer)
        if status in _NO_LIGHT_HEAD:
            return None
        if status != 0:
            raise self._failure(f"reading the light head of output {output}", status)
        return text(buffer)

    def errors(self) -> list[ErrorEntry]:
        """Takes every entry off the controller's error queue, oldest first.

        A first-generation controller keeps no queue: an empty list.  When
        reading fails after entries were taken, the ControllerError carries
        them in ``taken`` (the queue cannot be put back).
        """
        def body() -> list[ErrorEntry]:
            entries: list[ErrorEntry] = []
            if self.generation == 1:
                return entries
            for _ in range(_MOST_ERRORS):
                code, count = c_uint16(), c_uint8()
                status = lib.api_get_errors(self._port, byref(code), byref(count))
                if status != 0:
                    failure = self._failure(f"reading the error queue of {self.name}", status)
                    failure.taken = entries  # type: ignore[attr-defined]
                    raise failure
                if count.value == 0:
                    break
                entries.append(ErrorEntry(code.value, status_name(code.value, self.generation),
                                          status_text(code.value, self.generation)))
            return entries
        return self._run(body, "reading the error queue")

    def trigger(self, output: int) -> None:
        """Fires ``output`` (1 or 2) once by software."""
        _check_output(output)
        def body() -> None:
            status = lib.api_trigger(self._port, output)
            if status != 0:
                raise self._failure(f"triggering output {output}", status)
        self._run(body, f"triggering output {output}")

    # ---- outputs -------------------------------------------------------------

    def output(self, output: int) -> "Output":
        """Output 1 or 2 of this controller."""
        return Output(self, _check_output(output))

    def program(self, profile: Union[PathLike, tuple[PulseSettings, PulseSettings]], *,
                accept_adjusted: bool = False) -> tuple[PulseSettings, PulseSettings]:
        """Writes both outputs, active and stored default, from a profile:
        a path to a JSON profile (read strictly, see :func:`vantor.read_profile`)
        or a pair of :class:`PulseSettings`.

        Every value of both outputs is checked (ranges, the light heads'
        limits, one edge per trigger input) before anything is written.
        Returns both outputs' settings as the controller keeps them; raises
        :class:`~vantor.AdjustedError` when they differ from the profile,
        unless ``accept_adjusted``.
        """
        if isinstance(profile, (tuple, list)):
            if len(profile) != 2 or not all(isinstance(s, PulseSettings) for s in profile):
                raise TypeError("program takes a profile's path or a pair of "
                                "vantor.PulseSettings, one for each output")
            pair = (checked(profile[0], 1), checked(profile[1], 2))
        else:
            pair = read_profile(profile)

        def body() -> tuple[PulseSettings, PulseSettings]:
            with _shared.library_lock:
                self._own_library_state()
                for output in (1, 2):
                    check_edges(output, pair[output - 1], pair[2 - output])
                    check_light_head(self, output, pair[output - 1], only_width=False)
                for output in (1, 2):
                    write_channel(self, output, pair[output - 1], store_default=True)
                kept = (read_channel(self, 1, False), read_channel(self, 2, False))
            for output in (1, 2):
                check_kept(output, pair[output - 1], kept[output - 1], accept_adjusted)
            return kept
        return self._run(body, "programming")

    def save_profile(self, path: PathLike, *, default: bool = False) -> None:
        """Writes both outputs' settings (active, or the stored default) into
        a JSON profile that the desktop program reads, replaced atomically."""
        def body() -> tuple[PulseSettings, PulseSettings]:
            return read_own_channel(self, 1, default), read_own_channel(self, 2, default)
        write_profile(path, *self._run(body, "reading the settings"))

    # ---- device and network settings -----------------------------------------

    def settings(self) -> DeviceSettings:
        """The slew rates, differential trigger inputs and 48 V limit."""
        def body() -> DeviceSettings:
            with _shared.library_lock:
                self._own_library_state()
                return self._read_settings()[0]
        return self._run(body, "reading the device settings")

    def _read_settings(self) -> tuple[DeviceSettings, Any]:
        # The first generation succeeds without its channel block when it
        # cannot read it or the block fails its check, and leaves these
        # bytes as they were: a flag it reads is 0 or 1, never the mark.
        slew = (c_uint8 * 2)()
        differential = (c_uint8 * 2)(_UNREAD_MARK, _UNREAD_MARK)
        limit48v, spare = c_uint8(), c_uint8()
        status = lib.api_get_configuration(self._port, slew, differential, byref(limit48v),
                                           byref(spare))
        if status != 0:
            raise self._failure(f"reading the device settings of {self.name}", status)
        if self.generation == 1 and differential[0] == _UNREAD_MARK:
            raise ControllerError(
                f"reading the device settings of {self.name}",
                text="the controller's channel block, which holds the slew rates and "
                     "differential inputs, cannot be read or fails its check")
        settings = DeviceSettings(Slew(slew[0] & 3), Slew(slew[1] & 3), bool(differential[0]),
                                  bool(differential[1]), bool(limit48v.value))
        return settings, (slew, differential, limit48v)

    def set_settings(self, **changes: Any) -> bool:
        """Changes the named device settings (``slew1``, ``slew2``: a
        :class:`Slew` or 0 to 3; ``diff1``, ``diff2``, ``limit48v``: bool).

        Returns True when the controller takes them only after a power cycle
        (every first-generation controller; the second generation above
        firmware revision 10).
        """
        for field, value in changes.items():
            _check_device_setting(field, value)

        def body() -> bool:
            with _shared.library_lock:
                self._own_library_state()
                current, _ = self._read_settings()
                new = replace(current, **changes)
                slew = (c_uint8 * 2)(int(new.slew1), int(new.slew2))
                differential = (c_uint8 * 2)(int(new.diff1), int(new.diff2))
                status = lib.api_set_configuration(self._port, slew, differential,
                                                   int(new.limit48v), 0)
                if status != 0:
                    raise self._failure(f"writing the device settings of {self.name}", status)
            return self.generation == 1 or self._old_firmware is False
        return self._run(body, "writing the device settings")

    def network(self) -> NetworkSettings:
        """The controller's IPv4 address, mask, gateway and MAC address."""
        return self._run(self._read_network, "reading the network settings")

    def _read_network(self) -> NetworkSettings:
        ip, mask, gateway = (text_buffer(_IPV4_TEXT_SIZE) for _ in range(3))
        mac = text_buffer(_MAC_TEXT_SIZE)
        status = lib.api_get_vantor_ipaddr(self._port, ip, mask, gateway, mac)
        if status != 0:
            raise self._failure(f"reading the network settings of {self.name}", status)
        return NetworkSettings(text(ip), text(mask), text(gateway), text(mac))

    def set_network(self, *, ip: Optional[str] = None, mask: Optional[str] = None,
                    gateway: Optional[str] = None) -> None:
        """Changes the named IPv4 settings (dotted addresses).  The controller
        may answer at the new address at once: connect again there."""
        asked = {"ip": ip, "mask": mask, "gateway": gateway}
        for field, value in asked.items():
            if value is not None:
                _check_ipv4(field, value)

        def body() -> None:
            current = self._read_network()
            new = replace(current, **{k: v for k, v in asked.items() if v is not None})
            status = lib.api_set_vantor_ipaddr(self._port, new.ip.encode(), new.mask.encode(),
                                               new.gateway.encode())
            if status != 0:
                raise self._failure(f"writing the network settings of {self.name}", status)
        self._run(body, "writing the network settings")

    def reset_network(self) -> None:
        """Sets the MAC and IPv4 address back to those of manufacture, with
        mask 255.255.255.0 and the address itself as gateway."""
        def body() -> None:
            status = lib.api_reset_default_tcp(self._port)
            if status != 0:
                raise self._failure(f"resetting the network settings of {self.name}", status)
        self._run(body, "resetting the network settings")


def _check_device_setting(field: str, value: Any) -> None:
    if field in ("slew1", "slew2"):
        if isinstance(value, bool) or not isinstance(value, int) or not 0 <= value <= 3:
            raise ValueError(f"{field}={value!r}: takes a vantor.Slew or 0 to 3")
    elif field in ("diff1", "diff2", "limit48v"):
        if not isinstance(value, bool):
            raise TypeError(f"{field}={value!r}: takes True or False")
    else:
        raise TypeError(f"unknown setting {field!r}; the settings are slew1 slew2 diff1 diff2 "
                        "limit48v")


def _check_ipv4(field: str, value: str) -> None:
    try:
        ipaddress.IPv4Address(value)
    except (ValueError, TypeError):
        raise ValueError(f"{field}={value!r}: takes an IPv4 address such as 192.168.1.50") \
            from None


def connect(host: Optional[str] = None, *, usb: Optional[int] = None,
            serial: Optional[str] = None, timeout: Optional[float] = None) -> Controller:
    """Opens a controller and learns its generation.

    Args:
        host: the controller's IPv4 address or host name, over TCP (at the
            port of the libraries' ``TCP Port`` setting, 1234 unless changed).
        usb: USB port 0 to 49, the N+1-th controller of its generation
            (second generation first).  The default when no host is given.
        serial: over USB, the controller with this serial number instead.
        timeout: seconds that bound every call, this open included, as
            ``vantorctl --timeout`` does; without it the libraries wait 4 to 6
            seconds for each answer and a call may send many requests.  A
            call that runs out raises :class:`~vantor.TimeoutError` and the
            controller is closed once the abandoned request has ended.

    Raises:
        NotFoundError: no controller at that USB port, serial or address.
        PermissionDeniedError: the USB device may not be opened (install the
            udev rule 70-vantor-controller.rules, then plug it in again).
        TimeoutError, BusyError, ControllerError: as for any call.
    """
    if host is not None and (usb is not None or serial is not None):
        raise ValueError("connect takes a host or a USB port (or serial), not both")
    if host is None and usb is None:
        usb = 0
    if usb is not None and (isinstance(usb, bool) or not 0 <= usb < _shared.PORT_COUNT):
        raise ValueError(f"usb={usb!r}: USB ports are 0 to {_shared.PORT_COUNT - 1}")
    if timeout is not None and not timeout > 0:
        raise ValueError(f"timeout={timeout!r}: takes a number of seconds above 0")
    controller = Controller(host=host, usb=usb, serial=serial, timeout=timeout)
    if timeout is None:
        controller._open_port()
    else:
        run_with_deadline(controller._open_port, timeout, f"opening {controller.name}",
                          controller._give_up, controller._abandoned_call_ended)
    return controller
