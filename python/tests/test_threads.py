"""Several controllers driven from several threads at once."""

from __future__ import annotations

import subprocess
import threading

import vantor
from conftest import VANTORCTL, Simulator, child_environment


def test_controllers_in_threads_keep_their_own_state():
    first = Simulator(2, "127.0.0.1", usb=False, extra=("--serial", "E58THR01"))
    others = [Simulator(2, "127.0.0.2", first.port, usb=False, extra=("--serial", "E58THR02")),
              Simulator(1, "127.0.0.3", first.port, usb=False, extra=("--serial", "K58THR03"))]
    simulators = [first, *others]
    controllers = [s.connect("tcp") for s in simulators]
    failures: list[BaseException] = []
    start = threading.Barrier(len(controllers))

    def drive(index: int, controller: vantor.Controller) -> None:
        try:
            start.wait()
            output = controller.output(1)
            for round_ in range(20):
                current = round(0.5 + index + round_ / 100, 2)
                kept = output.write(mode=vantor.Mode.PULSED, input=vantor.TriggerSource.INPUT1,
                                    current=current, pulse_width=100, repeat=1)
                assert kept.current == current
                assert controller.status() == 0
                assert output.limits().max_current > current
                controller.settings()
        except BaseException as failure:  # reported by the main thread
            failures.append(failure)

    threads = [threading.Thread(target=drive, args=(i, c)) for i, c in enumerate(controllers)]
    try:
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(timeout=60)
        assert not failures, failures
        # Each keeps its own identity and its own last settings, whatever was
        # opened last.
        for index, controller in enumerate(controllers):
            assert controller.info().serial == ["E58THR01", "E58THR02", "K58THR03"][index]
            assert controller.output(1).read().current == round(0.5 + index + 0.19, 2)
    finally:
        for controller in controllers:
            controller.close()
        for simulator in simulators:
            simulator.stop()


def test_closing_one_controller_leaves_anothers_firmware_storage():
    # The library's firmware revision follows the port opened last and is
    # zeroed by any close; a controller with newer firmware must still read
    # its settings from its own settings block afterwards.
    first = Simulator(2, "127.0.0.1", usb=False)
    second = Simulator(2, "127.0.0.2", first.port, usb=False, extra=("--serial", "E58THR09"))
    try:
        with first.connect("tcp") as controller:
            subprocess.run([str(VANTORCTL), "--host", first.address, "settings", "slew1=slow"],
                           check=True, env=child_environment(), timeout=30)
            second.connect("tcp").close()
            assert controller.settings().slew1 == vantor.Slew.SLOW
    finally:
        first.stop()
        second.stop()
