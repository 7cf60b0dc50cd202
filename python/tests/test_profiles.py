"""The desktop program's profiles: a strict reader for what is programmed,
and a writer whose bytes the desktop program's own writer would give."""

from __future__ import annotations

import json
import os
import subprocess

import pytest
import vantor
from conftest import VANTORCTL, child_environment
from vantor.profiles import LARGEST_PROFILE, parse_profile

OUTPUT = {"current": 1.5, "input": 1, "mode": 0, "offTime": 1000, "pulseDelay": 0,
          "pulseWidth": 100, "repeat": 1, "trigger": 1}


def with_output(**changes):
    entry = {**OUTPUT, **changes}
    return json.dumps([{k: v for k, v in entry.items() if v is not ...}, OUTPUT])


@pytest.mark.parametrize("text, complaint", [
    ('{"not": "a profile"}', "list of two"),
    ("[]", "list of two"),
    ('[{"current": 1}]', "list of two"),
    ("[1, 2]", "not an object"),
    (with_output(mode=...), "has no 'mode'"),
    (with_output(current="2"), "takes a number"),
    (with_output(trigger=True), "takes a number"),
    (with_output(pulseWidth=100.5), "whole number"),
    (with_output(current=-5), "below its limit"),
    (with_output(pulseWidth=4294967396), "above its limit"),
    (with_output(mode=259), "above its limit"),
    (with_output(input=3), "above its limit"),
    ('[{"current": NaN}]', "not JSON"),
    ("[", "not JSON"),
])
def test_strict_reading(text, complaint):
    with pytest.raises(vantor.ProfileError, match=complaint):
        parse_profile(text)


def test_a_large_file_is_refused_unread(tmp_path):
    path = tmp_path / "big.json"
    with open(path, "wb") as file:
        file.truncate(LARGEST_PROFILE + 1)
    with pytest.raises(vantor.ProfileError, match="too large"):
        vantor.read_profile(path)


def test_writing_replaces_only_regular_files(tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    with pytest.raises(vantor.ProfileError, match="not a regular file"):
        vantor.write_profile(fifo, vantor.PulseSettings(), vantor.PulseSettings())
    assert fifo.is_fifo() and os.listdir(tmp_path) == ["fifo"]


def desktop_save(transport: str, simulator, path) -> None:
    """The profile as the desktop program's writer makes it (vantorctl save
    is that writer)."""
    where = ["--host", simulator.address] if transport == "tcp" else ["--usb", "0"]
    subprocess.run([str(VANTORCTL), *where, "save", str(path)], check=True,
                   env=child_environment(), timeout=30)


def test_round_trip_with_the_desktop_writer(target, tmp_path):
    controller, simulator, transport = target
    output1 = vantor.PulseSettings(vantor.Mode.TRAIN, vantor.TriggerSource.INPUT1,
                                   vantor.Edge.RISING, 0.1, 250, 12, 3000, 5)
    output2 = vantor.PulseSettings(vantor.Mode.PULSED, vantor.TriggerSource.INPUT2,
                                   vantor.Edge.FALLING, 2.25, 80, 0, 1000, 1)
    controller.program((output1, output2))
    desktop = tmp_path / "desktop.json"
    desktop_save(transport, simulator, desktop)
    ours = tmp_path / "ours.json"
    controller.save_profile(ours)
    assert ours.read_bytes() == desktop.read_bytes()

    controller.output(1).write(vantor.PulseSettings(current=1, pulse_width=10, repeat=1))
    assert vantor.read_profile(desktop) == (output1, output2)
    assert controller.program(desktop) == (output1, output2)
    assert controller.output(1).read(default=True) == output1
