"""The package against simulated controllers: the build tree's vantorlib
(VANTORLIB_PATH), a simulator per generation serving TCP on loopback and a
simulated USB device, and private settings, lock and USB folders."""

from __future__ import annotations

import ctypes
import os
import struct
import subprocess
import sys
import tempfile
from pathlib import Path
from typing import Iterator

import pytest

LIBRARY = os.environ.get("VANTORLIB_PATH")
if not LIBRARY:
    raise pytest.UsageError("set VANTORLIB_PATH to the build tree's libvantorlib.so.2")
BUILD = Path(LIBRARY).resolve().parent.parent
SIMULATOR = BUILD / "bin" / "python_scripted_sim"
VANTORSIM = BUILD / "bin" / "vantorsim"
VANTORCTL = BUILD / "bin" / "vantorctl"
PACKAGE_ROOT = Path(__file__).resolve().parent.parent

# The libraries keep their settings and locks in these folders, read at
# their first use: set before the package loads them.
_scratch = tempfile.TemporaryDirectory(prefix="vantor-pytest-")
SCRATCH = Path(_scratch.name)
for folder in ("config", "runtime", "hid-gen1", "hid-gen2"):
    (SCRATCH / folder).mkdir(mode=0o700)
os.environ["XDG_CONFIG_HOME"] = str(SCRATCH / "config")
os.environ["XDG_RUNTIME_DIR"] = str(SCRATCH / "runtime")
os.environ["VANTORSIM_HID_DIR"] = str(SCRATCH / "hid-gen2")
# Loaded into the global scope before the libraries, simhid's hid_* come
# first in their lookup: the simulated USB devices stand in for hidraw.
ctypes.CDLL(str(BUILD / "lib" / "libsimhid.so"), mode=ctypes.RTLD_GLOBAL)
sys.path.insert(0, str(PACKAGE_ROOT))

import vantor  # noqa: E402

TCP_SETTING = SCRATCH / "config" / "linkwerk" / "vantor58-command-set-toolkit" / "TCP Port"
STATUS_OPCODE = {1: 0x01, 2: 0x02}


def point_tcp_port(port: int) -> None:
    """Both generations' libraries connect to the TCP port of this setting."""
    TCP_SETTING.parent.mkdir(parents=True, exist_ok=True)
    TCP_SETTING.write_bytes(struct.pack("<I", port))


def child_environment() -> dict[str, str]:
    """For programs of ours run beside the tests: the same folders, the
    simulated USB devices, the build tree's package and library."""
    env = dict(os.environ)
    env["LD_PRELOAD"] = str(BUILD / "lib" / "libsimhid.so")
    env["PYTHONPATH"] = str(PACKAGE_ROOT)
    return env


class Simulator:
    """A simulated controller in a process of its own, with faults and the
    request log reached over its standard input."""

    def __init__(self, generation: int, address: str = "127.0.0.1", port: int = 0,
                 usb: bool = True, extra: tuple[str, ...] = ()) -> None:
        self.generation = generation
        self.hid_dir = SCRATCH / f"hid-gen{generation}"
        usb_face = ("--usb", str(self.hid_dir)) if usb else ()
        self.process = subprocess.Popen(
            [str(SIMULATOR), "--generation", str(generation), "--address", address,
             "--port", str(port), *usb_face, *extra],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        ready = self.process.stdout.readline()
        if not ready.startswith("vantorsim: ready"):
            self.process.kill()
            raise RuntimeError(f"the simulator did not start: {ready!r}")
        self.address = address
        self.port = int(ready.rsplit(":", 1)[1])

    def _ask(self, command: str) -> str:
        self.process.stdin.write(command + "\n")
        return self.process.stdout.readline().strip()

    def fault(self, opcode: int, kind: str, value: int = 0, count: int = -1) -> None:
        assert self._ask(f"fault {opcode} {kind} {value} {count}") == "ok"

    def request_count(self) -> int:
        return int(self._ask("count").split()[1])

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=10)

    def connect(self, transport: str, **options) -> vantor.Controller:
        if transport == "tcp":
            point_tcp_port(self.port)
            return vantor.connect(host=self.address, **options)
        os.environ["VANTORSIM_HID_DIR"] = str(self.hid_dir)
        return vantor.connect(usb=0, **options)


@pytest.fixture
def simulators() -> Iterator[dict[int, Simulator]]:
    """One simulator of each generation, started for the test."""
    started = {generation: Simulator(generation) for generation in (1, 2)}
    yield started
    for simulator in started.values():
        simulator.stop()


TARGETS = [(2, "tcp"), (2, "usb"), (1, "tcp"), (1, "usb")]


@pytest.fixture(params=TARGETS, ids=[f"gen{g}-{t}" for g, t in TARGETS])
def target(request, simulators) -> Iterator[tuple[vantor.Controller, Simulator, str]]:
    """A connected controller of each generation over each transport."""
    generation, transport = request.param
    simulator = simulators[generation]
    with simulator.connect(transport) as controller:
        yield controller, simulator, transport
