"""Each call's main path, on both generations over TCP and USB."""

from __future__ import annotations

import pytest
import vantor

PULSE = dict(mode=vantor.Mode.PULSED, input=vantor.TriggerSource.INPUT1,
             trigger=vantor.Edge.RISING, current=1.5, pulse_width=200, pulse_delay=10,
             off_time=1000, repeat=1)


def test_info_status_and_errors(target):
    controller, simulator, _ = target
    info = controller.info()
    assert (info.generation, info.model) == (simulator.generation,
                                             "Vantor 58" if simulator.generation == 1
                                             else "Vantor 58E")
    assert info.serial and info.firmware and info.status_word == 0
    assert len(info.light_heads) == (1 if simulator.generation == 1 else 2)
    assert all(head for head in info.light_heads)
    assert controller.status() == 0
    assert controller.errors() == []
    controller.trigger(2)


def test_write_read_and_limits(target):
    controller, _, _ = target
    output = controller.output(1)
    kept = output.write(save=True, **PULSE)
    assert kept == vantor.PulseSettings(**PULSE)
    assert output.read() == kept and output.read(default=True) == kept
    kept = output.write(current=0.1)
    assert kept.current == 0.1 and kept.pulse_width == 200
    limits = output.limits()
    assert limits.max_current > 0.1 and limits.max_width > 200 and limits.max_rate > 0
    assert output.limits(vantor.PulseSettings()) == vantor.Limits(None, None, None)


def test_device_and_network_settings(target):
    controller, simulator, _ = target
    before = controller.settings()
    power_cycle = controller.set_settings(slew1=vantor.Slew.SLOW, limit48v=not before.limit48v)
    after = controller.settings()
    assert (after.slew1, after.limit48v) == (vantor.Slew.SLOW, not before.limit48v)
    assert after.slew2 == before.slew2
    assert power_cycle is True  # both simulated controllers keep these for a power-up
    if simulator.generation == 2:
        network = controller.network()
        controller.set_network(gateway="192.168.1.254")
        assert controller.network() == vantor.NetworkSettings(
            network.ip, network.mask, "192.168.1.254", network.mac)


def test_mode_rules_reported_as_adjusted(target):
    controller, _, _ = target
    output = controller.output(2)
    with pytest.raises(vantor.AdjustedError) as adjusted:
        output.write(**{**PULSE, "input": vantor.TriggerSource.INPUT2, "repeat": 5})
    assert adjusted.value.differences == [("mode", vantor.Mode.PULSED, vantor.Mode.TRAIN)]
    assert adjusted.value.kept.mode == vantor.Mode.TRAIN
    kept = output.write(mode=vantor.Mode.TEST, accept_adjusted=True)
    assert kept == output.read()


def test_values_beyond_a_limit_send_nothing(target):
    controller, simulator, _ = target
    output = controller.output(1)
    output.write(**PULSE)
    cases = [
        ({"current": 60}, vantor.LimitError, "current", 50.0),
        ({"pulse_width": 100001}, vantor.LimitError, "pulse_width", 100000),
        ({"repeat": -1}, vantor.LimitError, "repeat", 0),
        ({"mode": 4}, vantor.LimitError, "mode", 3),
        ({"pulse_delay": 2.5}, TypeError, None, None),
        ({"current": True}, TypeError, None, None),
        ({"colour": 1}, TypeError, None, None),
    ]
    for fields, refusal, field, limit in cases:
        before = simulator.request_count()
        with pytest.raises(refusal) as raised:
            output.write(**fields)
        if field is not None:
            assert (raised.value.field, raised.value.limit) == (field, limit), fields
        assert simulator.request_count() == before, fields


@pytest.mark.parametrize("before, fields, field", [
    ({}, {"current": 30, "pulse_width": 600}, "current"),  # above the limit for the width
    ({"current": 5}, {"pulse_width": 100000}, "pulse_width"),  # only the width changes
    ({}, {"mode": vantor.Mode.CONTINUOUS, "current": 20}, "current"),  # held on: longest pulse
], ids=["pulse", "width", "continuous"])
def test_light_head_limits_write_nothing(target, before, fields, field):
    controller, _, _ = target
    output = controller.output(1)
    written = output.write(**{**PULSE, **before})
    with pytest.raises(vantor.LimitError) as refused:
        output.write(**fields)
    assert refused.value.field == field and refused.value.value > refused.value.limit
    assert "nothing was written" in str(refused.value)
    assert output.read() == written


def test_one_edge_per_trigger_input(target):
    controller, _, _ = target
    controller.output(1).write(**PULSE)
    with pytest.raises(vantor.LimitError, match="two outputs on one input use one edge"):
        controller.output(2).write(**{**PULSE, "trigger": vantor.Edge.FALLING})


def test_program_takes_exactly_a_pair(simulators):
    simulator = simulators[2]
    with simulator.connect("tcp") as controller:
        before = simulator.request_count()
        for profile in [(vantor.PulseSettings(),), (vantor.PulseSettings(),) * 3,
                        [vantor.PulseSettings(), PULSE]]:
            with pytest.raises(TypeError, match="pair of vantor.PulseSettings"):
                controller.program(profile)
        assert simulator.request_count() == before
