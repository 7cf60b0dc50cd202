#!/usr/bin/python3
"""Programs one profile onto every controller found: those on USB, those
that answer the network search, and any addresses named with --host.

    program_all.py PROFILE.json [--host ADDRESS]... [--no-search]

Every controller is checked before it is written (ranges, the light heads'
limits); one that refuses or fails is reported and the others still get the
profile.  Exits 0 only when every controller took it as it is.
"""

from __future__ import annotations

import argparse
import sys

import vantor


def targets(hosts: list[str], search: bool) -> list[dict]:
    found = [{"usb": c.port} for c in vantor.usb_controllers()]
    addresses = list(hosts) + (vantor.discover() if search else [])
    found += [{"host": address} for address in dict.fromkeys(addresses)]
    return found


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("profile")
    parser.add_argument("--host", action="append", default=[])
    parser.add_argument("--no-search", action="store_true", help="do not search the network")
    args = parser.parse_args()
    try:
        profile = vantor.read_profile(args.profile)
    except (OSError, vantor.ProfileError) as problem:
        print(f"program_all: {problem}", file=sys.stderr)
        return 65
    everywhere = targets(args.host, not args.no_search)
    if not everywhere:
        print("program_all: no controller found", file=sys.stderr)
        return 69
    failures = 0
    for where in everywhere:
        name = where.get("host", f"USB port {where.get('usb')}")
        try:
            with vantor.connect(timeout=30, **where) as controller:
                controller.program(profile)
            print(f"{name}: programmed")
        except (vantor.ControllerError, vantor.LimitError, vantor.AdjustedError) as problem:
            print(f"{name}: {problem}", file=sys.stderr)
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
