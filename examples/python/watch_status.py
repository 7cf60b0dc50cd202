#!/usr/bin/python3
"""Watches the status word of a list of controllers, one line per change.

    watch_status.py ADDRESS... [--interval SECONDS]

Each controller is polled from a thread of its own, so one that stops
answering holds up nobody else; Ctrl-C stops the watch.
"""

from __future__ import annotations

import argparse
import sys
import threading
import time

import vantor

stop = threading.Event()
print_lock = threading.Lock()


def say(text: str) -> None:
    with print_lock:
        print(f"{time.strftime('%H:%M:%S')} {text}", flush=True)


def watch(address: str, interval: float) -> None:
    last = None
    while not stop.is_set():
        try:
            with vantor.connect(host=address, timeout=10) as controller:
                while not stop.is_set():
                    word = controller.status()
                    if word != last:
                        say(f"{address}: status word {word:#06x}")
                        last = word
                    stop.wait(interval)
        except vantor.ControllerError as problem:
            if last != "failed":
                say(f"{address}: {problem}")
                last = "failed"
            stop.wait(max(interval, 1.0))


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("addresses", nargs="+")
    parser.add_argument("--interval", type=float, default=1.0)
    args = parser.parse_args()
    threads = [threading.Thread(target=watch, args=(a, args.interval), daemon=True)
               for a in args.addresses]
    for thread in threads:
        thread.start()
    try:
        while any(thread.is_alive() for thread in threads):
            time.sleep(0.2)
    except KeyboardInterrupt:
        stop.set()
        for thread in threads:
            thread.join(timeout=15)
    return 0


if __name__ == "__main__":
    sys.exit(main())
