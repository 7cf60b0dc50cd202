"""An output's settings, the device-wide settings and the value checks that
apply before anything is written to a controller."""

from __future__ import annotations

import enum
import math
import struct
from dataclasses import dataclass, fields, replace
from typing import Any, Optional

from ._library import ChannelConfig
from .errors import LimitError


class Mode(enum.IntEnum):
    """How an output fires.  The desktop program's Pulsed is ``PULSED`` (or
    ``TRAIN`` with a repeat count above 1), its Test is ``TEST``."""

    PULSED = 0  #: one pulse per trigger
    TRAIN = 1  #: a trigger starts ``repeat`` pulses, ``off_time`` apart
    CONTINUOUS = 2  #: the trigger input acts as a gate: the output is held on
    TEST = 3  #: internal trigger


class TriggerSource(enum.IntEnum):
    NONE = 0
    INPUT1 = 1
    INPUT2 = 2


class Edge(enum.IntEnum):
    FALLING = 0
    RISING = 1


class Slew(enum.IntEnum):
    SLOW = 0
    MEDIUM_SLOW = 1
    MEDIUM_FAST = 2
    FAST = 3


@dataclass(frozen=True)
class PulseSettings:
    """One output's settings, in the units of ``vantorctl get --json``.

    ``current`` is in A, the times in µs.  The controller keeps ``current``
    as a 32-bit float; it is shown as the shortest decimal that gives that
    float back (0.1, not 0.10000000149011612).
    """

    mode: Mode = Mode.PULSED
    input: TriggerSource = TriggerSource.NONE
    trigger: Edge = Edge.FALLING
    current: float = 0.0
    pulse_width: int = 0
    pulse_delay: int = 0
    off_time: int = 0
    repeat: int = 0


@dataclass(frozen=True)
class Limits:
    """What the controller computes from the output's light head; ``None``
    where it cannot (a width or current of 0, no light head, values beyond
    its ratings)."""

    max_current: Optional[float]  #: A, for the pulse width
    max_width: Optional[int]  #: µs, for the current
    max_rate: Optional[int]  #: Hz, for both


@dataclass(frozen=True)
class DeviceSettings:
    """The device-wide settings, named as ``vantorctl settings`` names them."""

    slew1: Slew
    slew2: Slew
    diff1: bool  #: trigger input 1 is differential
    diff2: bool
    limit48v: bool  #: the outputs are limited to 48 V


@dataclass(frozen=True)
class NetworkSettings:
    ip: str
    mask: str
    gateway: str
    mac: str


# The profile files' and the C record's names of the fields.
CAMEL_NAMES = {
    "mode": "mode", "input": "input", "trigger": "trigger", "current": "current",
    "pulse_width": "pulseWidth", "pulse_delay": "pulseDelay", "off_time": "offTime",
    "repeat": "repeat",
}
FIELD_NAMES = tuple(CAMEL_NAMES)

# The ranges of the desktop program's controls, all from 0: it cannot write
# anything beyond them, and neither does the package.
_MAXIMUM = {
    "mode": 3, "input": 2, "trigger": 1, "current": 50.0,
    "pulse_width": 100000, "pulse_delay": 1000, "off_time": 100000, "repeat": 1000,
}
_UNITS = {"current": " A", "pulse_width": " µs", "pulse_delay": " µs", "off_time": " µs"}
_ENUMS = {"mode": Mode, "input": TriggerSource, "trigger": Edge}

# The longest pulse the controls allow: a mode that holds the output on must
# keep to the current the light head allows for it.
LONGEST_PULSE_US = 100000


def float32(value: float) -> float:
    """The value as the controller keeps it, a 32-bit float."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def shortest_decimal(value: float) -> float:
    """The shortest decimal that reads back as the same 32-bit float."""
    for decimals in range(13):
        candidate = round(value, decimals)
        if float32(candidate) == value:
            return candidate
    return value


def value_text(value: Any) -> str:
    """A value as people read it: a mode by its name, 20 rather than 20.0."""
    if isinstance(value, enum.Enum):
        return value.name.lower()
    if isinstance(value, float):
        value = shortest_decimal(float32(value)) if abs(value) < 3e38 else value
        return str(int(value)) if value.is_integer() else repr(value)
    return str(value)


def describe(field: str, value: Any) -> str:
    camel = CAMEL_NAMES.get(field, field)
    return f"{camel}={value_text(value)}{_UNITS.get(field, '')}"


def checked_value(field: str, value: Any, output: Optional[int] = None) -> Any:
    """``value`` for ``field`` as the settings hold it, or the refusal.

    Raises TypeError for a value of the wrong kind (a bool, a text, a
    fraction where a whole number belongs) and LimitError for one beyond
    the field's range, before anything is cut to the record's field width.
    """
    if field not in _MAXIMUM:
        raise TypeError(f"unknown field {field!r}; the fields are {', '.join(FIELD_NAMES)}")
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise TypeError(f"{field} takes a number, not {value!r}")
    where = f" on output {output}" if output is not None else ""
    if field == "current":
        if not math.isfinite(value):
            raise TypeError(f"current takes a finite number, not {value!r}")
    elif isinstance(value, float):
        if not value.is_integer():
            raise TypeError(f"{field} takes a whole number, not {value!r}")
        value = int(value)
    if value < 0:
        raise LimitError(f"{describe(field, value)} is below its limit of 0{_UNITS.get(field, '')}"
                         f"{where}", field, value, 0, output)
    if value > _MAXIMUM[field]:
        limit = _MAXIMUM[field]
        raise LimitError(f"{describe(field, value)} is above its limit of {value_text(limit)}"
                         f"{_UNITS.get(field, '')}{where}", field, value, limit, output)
    if field == "current":
        return shortest_decimal(float32(float(value)))
    return _ENUMS[field](value) if field in _ENUMS else int(value)


def with_changes(settings: PulseSettings, changes: dict[str, Any],
                 output: Optional[int] = None) -> PulseSettings:
    """``settings`` with each change checked and applied."""
    return replace(settings, **{field: checked_value(field, value, output)
                                for field, value in changes.items()})


def checked(settings: PulseSettings, output: Optional[int] = None) -> PulseSettings:
    """Every field of ``settings`` checked against its range."""
    return with_changes(settings, {f.name: getattr(settings, f.name) for f in fields(settings)},
                        output)


def to_record(settings: PulseSettings) -> ChannelConfig:
    return ChannelConfig(input=settings.input, trigger=settings.trigger, mode=settings.mode,
                         repeat=settings.repeat, pulseDelay=settings.pulse_delay,
                         current=settings.current, pulseWidth=settings.pulse_width,
                         offTime=settings.off_time)


def from_record(record: ChannelConfig) -> PulseSettings:
    return PulseSettings(
        mode=Mode(record.mode),
        input=TriggerSource(record.input),
        trigger=Edge.RISING if record.trigger else Edge.FALLING,
        current=shortest_decimal(record.current),
        pulse_width=record.pulseWidth,
        pulse_delay=record.pulseDelay,
        off_time=record.offTime,
        repeat=record.repeat,
    )


# Fields that do nothing in a mode, which a controller may keep as it likes.
_IDLE_FIELDS = {
    Mode.PULSED: {"repeat", "off_time"},
    Mode.CONTINUOUS: {"repeat", "off_time"},
    Mode.TEST: {"repeat", "off_time", "pulse_delay"},
    Mode.TRAIN: set(),
}


def differences(asked: PulseSettings, kept: PulseSettings) -> list[tuple[str, Any, Any]]:
    """``(field, asked, kept)`` for each field the controller keeps otherwise,
    leaving out those that do nothing in the mode asked for."""
    idle = _IDLE_FIELDS[asked.mode]
    return [(f.name, getattr(asked, f.name), getattr(kept, f.name))
            for f in fields(asked)
            if f.name not in idle and getattr(asked, f.name) != getattr(kept, f.name)]


def edge_conflict(output: int, settings: PulseSettings, other: PulseSettings) -> Optional[str]:
    """Two outputs on one trigger input fire on one edge: the first
    generation keeps a single edge per input, and the desktop program keeps
    them in step.  The refusal, or ``None``."""
    if settings.input == TriggerSource.NONE or settings.input != other.input:
        return None
    if settings.trigger == other.trigger:
        return None
    return (f"trigger={settings.trigger.name.lower()} on output {output} differs from output "
            f"{3 - output}, which fires on the {other.trigger.name.lower()} edge of input "
            f"{int(settings.input)}; two outputs on one input use one edge")
