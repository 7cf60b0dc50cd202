"""Finding controllers: on the local networks and on USB."""

from __future__ import annotations

import os
import socket
import struct
from ctypes import byref, c_uint16, c_uint32
from dataclasses import dataclass
from typing import Iterable, Optional

from . import _shared
from ._library import lib
from .controller import Controller, connect, model_name
from .errors import NotFoundError

# As many as the desktop program's search asks for.
_MOST_ADDRESSES = 32
_INTERFACES_VARIABLE = "VANTOR_DISCOVERY_INTERFACES"


@dataclass(frozen=True)
class UsbController:
    """A controller on USB, as ``vantorctl list --json`` lists it."""

    port: int  #: pass it as ``vantor.connect(usb=port)``
    generation: int
    model: str
    serial: str


def discover(interfaces: Optional[Iterable[str]] = None) -> list[str]:
    """The IPv4 addresses of the second-generation controllers that answer
    the network search, each once: interface by interface, each interface's
    in the order they answered.

    The search asks on every local interface with a private IPv4 address,
    or only on the named ``interfaces``, all at once, and takes about one
    second however many interfaces there are (longer while answers keep
    coming, at most 10 s).  Searches of several threads run one after the
    other.
    """
    if isinstance(interfaces, (str, bytes)):
        raise TypeError(f"interfaces={interfaces!r}: takes a list of interface names")
    addresses = (c_uint32 * _MOST_ADDRESSES)()
    count = c_uint16()
    with _shared.discovery_lock:
        # The library reads the interface list from the environment.
        previous = os.environ.get(_INTERFACES_VARIABLE)
        if interfaces is not None:
            os.environ[_INTERFACES_VARIABLE] = ",".join(interfaces)
        try:
            lib.api_get_vantor_addrs(addresses, _MOST_ADDRESSES, byref(count))
        finally:
            if interfaces is not None:
                if previous is None:
                    del os.environ[_INTERFACES_VARIABLE]
                else:
                    os.environ[_INTERFACES_VARIABLE] = previous
    found: list[str] = []
    for address in addresses[:count.value]:
        # Network byte order: the first octet in the lowest byte.
        dotted = socket.inet_ntoa(struct.pack("<I", address))
        if dotted not in found:
            found.append(dotted)
    return found


def usb_controllers() -> list[UsbController]:
    """The controllers on USB, port by port.

    USB port N is the N+1-th controller of its generation, so the ports
    fill from 0 and the first port where neither generation has one ends
    the list.  A controller this process holds open is listed as it is.

    Raises:
        PermissionDeniedError, ControllerError: a controller that is there
            cannot be opened (the list would otherwise leave it out silently).
    """
    found: list[UsbController] = []
    for port in range(_shared.PORT_COUNT):
        held = Controller.open_on_usb_port(port)
        if held is not None:
            found.append(UsbController(port, held.generation, model_name(held.generation),
                                       held.serial))
            continue
        try:
            controller = connect(usb=port)
        except NotFoundError:
            break
        with controller:
            found.append(UsbController(port, controller.generation,
                                       model_name(controller.generation),
                                       controller.serial))
    return found
