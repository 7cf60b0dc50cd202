"""The desktop program's JSON profiles: both outputs' settings in one file.

Reading is strict, because what is read is written to a controller: the
desktop program's own Load may fill its controls from anything, the package
programs only a file that is a profile.
"""

from __future__ import annotations

import json
import os
import secrets
import stat
from typing import Any, Union

from .errors import LimitError, ProfileError
from .settings import CAMEL_NAMES, PulseSettings, checked_value, float32

PathLike = Union[str, "os.PathLike[str]"]

# A profile is a few hundred bytes; anything much larger is not one, and is
# refused before it is read whole.
LARGEST_PROFILE = 4 * 1024 * 1024


def _refuse_constant(name: str) -> Any:
    raise ValueError(f"{name} is not a JSON number")


def _settings_from(entry: Any, output: int) -> PulseSettings:
    if not isinstance(entry, dict):
        raise ProfileError(f"output {output} is not an object of settings")
    values = {}
    for field, key in CAMEL_NAMES.items():
        if key not in entry:
            raise ProfileError(f"output {output} has no {key!r}")
        try:
            values[field] = checked_value(field, entry[key], output)
        except (TypeError, LimitError) as refusal:
            raise ProfileError(f"output {output}: {key}: {refusal}") from refusal
    return PulseSettings(**values)


def parse_profile(text: Union[str, bytes]) -> tuple[PulseSettings, PulseSettings]:
    """Both outputs' settings from a profile's text; ProfileError naming what
    is missing or wrong when it is not a profile."""
    try:
        document = json.loads(text, parse_constant=_refuse_constant)
    except ValueError as failure:
        raise ProfileError(f"not JSON: {failure}") from failure
    if not isinstance(document, list) or len(document) != 2:
        raise ProfileError("a profile is a list of two outputs' settings")
    return _settings_from(document[0], 1), _settings_from(document[1], 2)


def read_profile(path: PathLike) -> tuple[PulseSettings, PulseSettings]:
    """Reads a JSON profile written by the desktop program (or by
    :func:`write_profile`).

    Every field of both outputs must be present, of the right type and
    within the range of the desktop program's control for it.

    Raises:
        OSError: the file cannot be read.
        ProfileError: the file is not such a profile (names what is wrong).
    """
    with open(path, "rb") as file:
        size = os.fstat(file.fileno()).st_size
        if size > LARGEST_PROFILE:
            raise ProfileError(f"{os.fspath(path)}: {size} bytes is too large for a profile")
        text = file.read(LARGEST_PROFILE + 1)
    if len(text) > LARGEST_PROFILE:
        raise ProfileError(f"{os.fspath(path)} is too large for a profile")
    try:
        return parse_profile(text)
    except ProfileError as failure:
        raise ProfileError(f"{os.fspath(path)}: {failure}") from failure


def _number_text(value: Union[int, float]) -> str:
    # The desktop program writes the current as the double that the
    # record's float widens to (0.10000000149011612 for 0.1), whole numbers
    # without a point, every other number as its shortest decimal.
    if isinstance(value, float):
        value = float32(value)
        if value.is_integer() and abs(value) < 2**53:
            return str(int(value))
        return repr(value)
    return str(int(value))


def profile_text(output1: PulseSettings, output2: PulseSettings) -> bytes:
    """The profile's bytes exactly as the desktop program writes them: two
    objects with the eight keys in sorted order, indented by four spaces."""
    lines = ["["]
    for index, settings in enumerate((output1, output2)):
        lines.append("    {")
        keys = sorted((key, field) for field, key in CAMEL_NAMES.items())
        for position, (key, field) in enumerate(keys):
            comma = "," if position < len(keys) - 1 else ""
            lines.append(f'        "{key}": {_number_text(getattr(settings, field))}{comma}')
        lines.append("    }," if index == 0 else "    }")
    lines.append("]")
    return ("\n".join(lines) + "\n").encode("ascii")


def write_profile(path: PathLike, output1: PulseSettings, output2: PulseSettings) -> None:
    """Writes a JSON profile that the desktop program reads, replacing ``path``
    atomically: a failed write leaves any previous file whole.

    Raises:
        ProfileError: ``path`` exists and is not a regular file (a device
            node or a FIFO is never replaced).
        OSError: the file cannot be written.
    """
    write_atomically(path, profile_text(output1, output2))


def write_atomically(path: PathLike, data: bytes) -> None:
    target = os.fspath(path)
    try:
        existing = os.stat(target)
    except FileNotFoundError:
        existing = None
    if existing is not None and not stat.S_ISREG(existing.st_mode):
        raise ProfileError(f"{target} exists and is not a regular file")
    folder = os.path.dirname(os.path.abspath(target))
    temporary = os.path.join(folder, f".{os.path.basename(target)}.{secrets.token_hex(6)}")
    # Created through the umask like any new file; an existing file keeps its mode.
    descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
    try:
        if existing is not None:
            os.fchmod(descriptor, stat.S_IMODE(existing.st_mode))
        with os.fdopen(descriptor, "wb") as file:
            file.write(data)
            file.flush()
            os.fsync(file.fileno())
        os.replace(temporary, target)
    except BaseException:
        try:
            os.unlink(temporary)
        except FileNotFoundError:
            pass
        raise
