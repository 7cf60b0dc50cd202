"""What the package keeps so that controllers never share vantorlib's
process-wide state by accident.

vantorlib keeps, for the whole process, the version texts and the firmware
revision of the port opened last (zeroed by every close), and one set of the
slew rates and differential inputs that firmware of revision 10 or lower
keeps inside each pulse configuration.  Calls that open, close or configure
ports read and change them and must not overlap.  The package therefore

* holds ``library_lock`` around every call that reads or changes that state
  (opening, closing, channel settings, device settings);
* keeps each controller's version texts itself, read under the lock at open;
* tracks whether the library's revision currently selects the old-firmware
  storage, and re-opens a controller's port before a call that depends on it
  when another controller's open or close changed it;
* lets only one controller with old firmware use the old-firmware settings
  in a process, since the library never forgets them.
"""

from __future__ import annotations

import threading
from typing import Optional

PORT_COUNT = 50

library_lock = threading.RLock()
# Discovery reads the interface list from the environment.
discovery_lock = threading.Lock()

_ports_in_use: set[int] = set()
# The revision at load is 0: old-firmware storage until a newer one opens.
_library_uses_old_firmware_storage = True
_old_firmware_owner: Optional[str] = None


def claim_port(port: Optional[int] = None) -> int:
    """Reserves ``port``, or the highest free port (USB takes its position's
    port, counted from 0, so network controllers keep away from the low ones)."""
    with library_lock:
        if port is None:
            free = [p for p in range(PORT_COUNT - 1, -1, -1) if p not in _ports_in_use]
            if not free:
                raise RuntimeError(f"all {PORT_COUNT} ports are open in this process")
            port = free[0]
        elif port in _ports_in_use:
            raise RuntimeError(f"port {port} is already open in this process")
        _ports_in_use.add(port)
        return port


def release_port(port: int) -> None:
    with library_lock:
        _ports_in_use.discard(port)


def uses_old_firmware_storage() -> bool:
    return _library_uses_old_firmware_storage


def opened_second_generation(old_firmware: Optional[bool]) -> None:
    """After a second-generation open read the firmware text: ``None`` when
    the text named no revision, which leaves the library's as it was."""
    global _library_uses_old_firmware_storage
    if old_firmware is not None:
        _library_uses_old_firmware_storage = old_firmware


def closed_port() -> None:
    global _library_uses_old_firmware_storage
    _library_uses_old_firmware_storage = True


def claim_old_firmware_settings(serial: str) -> bool:
    """True when the controller with ``serial`` may use the library's one set
    of old-firmware settings (it is the first to, or already did)."""
    global _old_firmware_owner
    if _old_firmware_owner is None:
        _old_firmware_owner = serial
    return _old_firmware_owner == serial
