"""One output of a controller: its settings read, checked and written."""

from __future__ import annotations

from ctypes import byref, c_float, c_uint16, c_uint32
from typing import TYPE_CHECKING, Any, Optional

from . import _shared
from ._library import ChannelConfig, lib
from .errors import AdjustedError, LimitError, is_controller_refusal, status_name
from .settings import (LONGEST_PULSE_US, Limits, Mode, PulseSettings, checked, describe,
                       differences, edge_conflict, from_record, shortest_decimal, to_record,
                       value_text, with_changes)

if TYPE_CHECKING:
    from .controller import Controller

CONFIG_DEFAULT = 1
CONFIG_ACTIVE = 2


def read_channel(c: "Controller", output: int, default: bool) -> PulseSettings:
    record = ChannelConfig()
    status = lib.api_get_channel_config(c._port, output,
                                        CONFIG_DEFAULT if default else CONFIG_ACTIVE,
                                        byref(record))
    if status != 0:
        raise c._failure(f"reading the settings of output {output}", status)
    return from_record(record)


def read_own_channel(c: "Controller", output: int, default: bool) -> PulseSettings:
    """read_channel with the library's process-wide state made the
    controller's own first, under the lock that guards that state."""
    with _shared.library_lock:
        c._own_library_state()
        return read_channel(c, output, default)


def write_channel(c: "Controller", output: int, settings: PulseSettings,
                  store_default: bool) -> None:
    # As the desktop program's Program: the second generation writes and
    # stores in one checked call, the first writes the default after
    # the active settings succeeded.
    record = to_record(settings)
    which = CONFIG_ACTIVE
    if store_default and c.generation == 2:
        which |= CONFIG_DEFAULT
    status = lib.api_set_channel_config(c._port, output, which, byref(record))
    if status != 0:
        raise c._failure(f"writing the settings of output {output}", status)
    if store_default and c.generation == 1:
        status = lib.api_set_channel_config(c._port, output, CONFIG_DEFAULT,
                                            byref(record))
        if status != 0:
            raise c._failure(f"storing the default settings of output {output}", status)


def check_edges(output: int, settings: PulseSettings, other: PulseSettings) -> None:
    """Refuses settings whose trigger edge differs from the other output's
    on a shared trigger input."""
    refusal = edge_conflict(output, settings, other)
    if refusal:
        raise LimitError(refusal + "; nothing was written", "trigger", settings.trigger,
                         other.trigger, output)


def check_light_head(c: "Controller", output: int, settings: PulseSettings,
                     only_width: bool) -> None:
    """Refuses settings beyond the light head's limits, as the controller
    computes them.  A pulse without width or current is within every
    limit; a held-on output keeps to the limit for the longest pulse."""
    current = settings.current
    if not current > 0:
        return
    where = f" on output {output}; nothing was written"
    if settings.mode == Mode.CONTINUOUS:
        limit = max_current(c, output, LONGEST_PULSE_US, held_on=True)
        if current > limit:
            raise LimitError(
                f"{describe('current', current)} is above its limit of {value_text(limit)} A "
                f"for an output held on in continuous mode (a pulse of {LONGEST_PULSE_US} µs)"
                f"{where}",
                "current", current, limit, output)
        return
    if settings.pulse_width == 0:
        return
    if only_width:
        width_limit = c_uint32()
        status = lib.api_calc_max_width(c._port, output, current, byref(width_limit))
        if status != 0:
            raise c._failure(f"reading the limits of output {output}", status)
        if settings.pulse_width > width_limit.value:
            raise LimitError(
                f"{describe('pulse_width', settings.pulse_width)} is above its limit of "
                f"{width_limit.value} µs for a current of {value_text(current)} A{where}",
                "pulse_width", settings.pulse_width, width_limit.value, output)
        return
    limit = max_current(c, output, settings.pulse_width, held_on=False)
    if current > limit:
        raise LimitError(
            f"{describe('current', current)} is above its limit of {value_text(limit)} A "
            f"for a pulse width of {settings.pulse_width} µs{where}", "current", current, limit,
            output)


def max_current(c: "Controller", output: int, width: int, held_on: bool) -> float:
    value = c_float()
    status = lib.api_calc_max_current(c._port, output, width, byref(value))
    if status != 0 and held_on and is_controller_refusal(status):
        # No limit for a held-on output means no safe current for it.
        raise LimitError(
            f"continuous mode on output {output}: the light head gives no current for an "
            f"output held on ({status_name(status, c.generation)}); nothing was written",
            "mode", Mode.CONTINUOUS, None, output)
    if status != 0:
        raise c._failure(f"reading the limits of output {output}", status)
    return shortest_decimal(value.value)


def check_kept(output: int, asked: PulseSettings, kept: PulseSettings,
                accept_adjusted: bool) -> None:
    found = differences(asked, kept)
    if found and not accept_adjusted:
        raise AdjustedError(output, kept, found)


class Output:
    """One output of a controller: ``ctl.output(1)``."""

    def __init__(self, controller: Controller, output: int) -> None:
        self._controller = controller
        self.number = output

    def __repr__(self) -> str:
        return f"<vantor.Output {self.number} of {self._controller.name}>"

    def read(self, default: bool = False) -> PulseSettings:
        """The output's active settings, or with ``default`` its stored default."""
        c = self._controller
        return c._run(lambda: read_own_channel(c, self.number, default),
                      f"reading the settings of output {self.number}")

    def limits(self, settings: Optional[PulseSettings] = None) -> Limits:
        """The limits the controller computes for ``settings`` (by default
        the active ones): largest current for the width, largest width for
        the current, highest rate for both."""
        c = self._controller
        n = self.number

        def figure(status: int, value: Any) -> Any:
            # A figure the controller cannot compute is None; a failure to
            # reach it raises.
            if status != 0 and not is_controller_refusal(status):
                raise c._failure(f"reading the limits of output {n}", status)
            return value.value if status == 0 else None

        def body() -> Limits:
            s = settings if settings is not None else read_own_channel(c, n, False)
            current, width, rate = c_float(), c_uint32(), c_uint16()
            max_current = max_width = max_rate = None
            if s.pulse_width > 0:
                max_current = figure(lib.api_calc_max_current(c._port, n, s.pulse_width,
                                                              byref(current)), current)
            if s.current > 0:
                max_width = figure(lib.api_calc_max_width(c._port, n, s.current, byref(width)),
                                   width)
            if s.pulse_width > 0 and s.current > 0:
                max_rate = figure(lib.api_calc_max_freq(c._port, n, s.pulse_width, s.current,
                                                        byref(rate)), rate)
            return Limits(shortest_decimal(max_current) if max_current is not None else None,
                          max_width, max_rate)
        return c._run(body, f"reading the limits of output {n}")

    def write(self, settings: Optional[PulseSettings] = None, save: bool = False, *,
              accept_adjusted: bool = False, **fields: Any) -> PulseSettings:
        """Writes the output's settings: ``settings`` as a whole, and/or the
        named fields (``current=2.5, pulse_width=300``) over the active ones.

        Every value is checked against the range of the desktop program's
        control for it, and the result against the light head's limits
        (the current for the width or, when only the width changes, the
        width for the current; continuous mode against the longest pulse)
        and against the other output's edge on a shared trigger input.  A
        refusal raises :class:`~vantor.LimitError` (or TypeError for a value
        of the wrong kind) and writes nothing.  ``save`` stores the result as
        the output's default too.

        Returns the settings as the controller keeps them; raises
        :class:`~vantor.AdjustedError` when they differ from those written
        (the controller's mode rules), unless ``accept_adjusted``.
        """
        c = self._controller
        n = self.number
        base = checked(settings, n) if settings is not None else None
        changes = dict(fields)
        with_changes(base or PulseSettings(), changes, n)  # every value checked before any I/O

        def body() -> PulseSettings:
            with _shared.library_lock:
                c._own_library_state()
                asked = with_changes(base or read_channel(c, n, False), changes, n)
                if base is not None or "input" in changes or "trigger" in changes:
                    check_edges(n, asked, read_channel(c, 3 - n, False))
                only_width = base is None and "pulse_width" in changes and "current" not in changes
                check_light_head(c, n, asked, only_width)
                write_channel(c, n, asked, save)
                kept = read_channel(c, n, False)
            check_kept(n, asked, kept, accept_adjusted)
            return kept
        return c._run(body, f"writing the settings of output {n}")
