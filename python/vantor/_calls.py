"""Small helpers over the C calls that the controller's methods share."""

from __future__ import annotations

import ctypes
import threading
from typing import Callable, TypeVar

from .errors import TimeoutError

T = TypeVar("T")


def text_buffer(size: int) -> ctypes.Array:
    """A zeroed buffer one byte longer than the library fills, so that a text
    of full length still ends in a NUL."""
    return ctypes.create_string_buffer(size + 1)


def text(buffer: ctypes.Array) -> str:
    return buffer.value.decode("latin-1")


def run_with_deadline(body: Callable[[], T], seconds: float, what: str,
                      on_give_up: Callable[[], None], on_abandon: Callable[[], None]) -> T:
    """Runs ``body`` in a thread of its own and waits at most ``seconds``.

    A C call cannot be interrupted, so when the time runs out the call is
    left to finish on its own: ``on_give_up`` runs at once and ``on_abandon``
    once the call has ended (the caller closes the port there, never while
    the call still uses it), and the caller gets a TimeoutError now.
    """
    outcome: list = []
    finished = threading.Event()
    abandoned = threading.Event()
    lock = threading.Lock()

    def worker() -> None:
        try:
            outcome.append((True, body()))
        except BaseException as failure:  # handed to the waiting caller
            outcome.append((False, failure))
        with lock:
            finished.set()
            late = abandoned.is_set()
        if late:
            on_abandon()

    threading.Thread(target=worker, name="vantor call", daemon=True).start()
    if not finished.wait(seconds):
        with lock:
            if not finished.is_set():
                abandoned.set()
                on_give_up()
        if abandoned.is_set():
            raise TimeoutError(what, text=f"gave up after {seconds:g} s (timeout=)")
    succeeded, value = outcome[0]
    if succeeded:
        return value
    raise value
