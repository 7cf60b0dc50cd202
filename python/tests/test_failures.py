"""Each exception from a real failure of the controller or of its port."""

from __future__ import annotations

import os
import socket
import subprocess
import sys
import time

import pytest
import vantor
from conftest import STATUS_OPCODE, SCRATCH, Simulator, child_environment, point_tcp_port


def free_tcp_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def test_no_controller():
    point_tcp_port(free_tcp_port())
    with pytest.raises(vantor.NotFoundError) as over_tcp:
        vantor.connect(host="127.0.0.1")
    assert over_tcp.value.code is not None and over_tcp.value.name.endswith("_ERR")
    empty = SCRATCH / "hid-empty"
    empty.mkdir(exist_ok=True)
    os.environ["VANTORSIM_HID_DIR"] = str(empty)
    with pytest.raises(vantor.NotFoundError) as over_usb:
        vantor.connect(usb=0)
    assert over_usb.value.name in ("TKCMDSET_DEVICE_NOT_FOUND_ERR", "KDX8_DEVICE_NOT_FOUND_ERR")
    assert over_usb.value.text


@pytest.mark.parametrize("target", [(2, "tcp"), (1, "usb")], indirect=True,
                         ids=["gen2-tcp", "gen1-usb"])
def test_controller_that_stops_answering(target):
    controller, simulator, _ = target
    simulator.fault(STATUS_OPCODE[simulator.generation], "NoAnswer")
    with pytest.raises(vantor.TimeoutError) as timed_out:
        controller.status()
    assert timed_out.value.code is not None
    assert "TIMEOUT" in timed_out.value.name, timed_out.value.name


def test_timeout_bounds_every_call(simulators):
    simulator = simulators[2]
    controller = simulator.connect("tcp", timeout=0.5)
    simulator.fault(STATUS_OPCODE[2], "NoAnswer")
    started = time.monotonic()
    with pytest.raises(vantor.TimeoutError) as gave_up:
        controller.status()
    assert time.monotonic() - started < 2
    assert gave_up.value.code is None and "timeout=" in str(gave_up.value)
    # The request still on its way holds the port; the controller is given up.
    with pytest.raises(vantor.ControllerError, match="given up"):
        controller.output(1).read()


# Holds the controller's port in a second process while the controller
# takes its time to answer the status request.
_HOLDER = """
import vantor, sys
controller = vantor.connect(host=sys.argv[1])
print("open", flush=True)
sys.stdin.readline()
controller.status()
"""


def test_busy_port(simulators):
    simulator = simulators[2]
    point_tcp_port(simulator.port)
    holder = subprocess.Popen([sys.executable, "-c", _HOLDER, simulator.address],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                              env=child_environment())
    try:
        assert holder.stdout.readline() == "open\n"
        simulator.fault(STATUS_OPCODE[2], "LateAnswer", 4000)
        before = simulator.request_count()
        holder.stdin.write("go\n")
        holder.stdin.flush()
        while simulator.request_count() == before:  # the holder's request has arrived
            time.sleep(0.01)
        # Both processes' first controller takes the same port number, whose
        # lock the holder keeps while it waits for the answer.
        with pytest.raises(vantor.BusyError) as busy:
            vantor.connect(host=simulator.address)
        assert busy.value.name == "TKCMDSET_MUTEX_TIMEOUT_ERR"
        assert isinstance(busy.value, vantor.TimeoutError)
    finally:
        holder.wait(timeout=20)


def test_second_old_firmware_controller_refused():
    # The library keeps one set of old-firmware settings per process.
    old = ("--firmware-revision", "8")
    first = Simulator(2, "127.0.0.1", usb=False, extra=old + ("--serial", "E58OLD01"))
    second = Simulator(2, "127.0.0.2", first.port, usb=False, extra=old + ("--serial", "E58OLD02"))
    try:
        with first.connect("tcp") as controller:
            controller.settings()
            with pytest.raises(vantor.SharedStateError):
                second.connect("tcp")
            assert controller.status() == 0
    finally:
        first.stop()
        second.stop()


@pytest.mark.parametrize("target, opcode, code, name", [
    ((2, "tcp"), 0x88, 65185, "TKLIGHT_NOT_PRESENT_ERR"),
    ((1, "tcp"), 0x08, 65527, "KDX8_CTL_NO_LIGHTHEAD_ERR"),
], indirect=["target"], ids=["gen2", "gen1"])
def test_refusal_named_by_the_controllers_catalogue(target, opcode, code, name):
    controller, simulator, _ = target
    simulator.fault(opcode, "ErrorResponse", code)
    with pytest.raises(vantor.ControllerError) as refused:
        controller.trigger(1)
    assert type(refused.value) is vantor.ControllerError
    assert (refused.value.code, refused.value.name) == (code, name)
    assert refused.value.text and name in str(refused.value)


def test_device_settings_the_controller_could_not_read_are_not_made_up(simulators):
    # The first generation's read passes over a channel block it cannot
    # read, leaving the slew rates and differential inputs unknown; a write
    # built on them would overwrite the stored ones.
    simulator = simulators[1]
    read_eeprom, bad_frame = 0x10, 65535
    with simulator.connect("tcp") as controller:
        controller.set_settings(slew1=vantor.Slew.FAST, slew2=vantor.Slew.MEDIUM_FAST, diff1=True)
        stored = controller.settings()
        for attempt in (controller.settings, lambda: controller.set_settings(limit48v=True)):
            simulator.fault(read_eeprom, "ErrorResponse", bad_frame, count=1)
            with pytest.raises(vantor.ControllerError, match="slew rates"):
                attempt()
        assert controller.settings() == stored
