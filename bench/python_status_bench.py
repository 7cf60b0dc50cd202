#!/usr/bin/python3
"""One status read through the Python package against the same read from C,
both against one simulated controller on loopback (not a test: it prints
figures and asserts nothing).

    bench/python_status_bench.py [BUILD_DIR] [--iterations N] [--rounds R]

Rounds of the two alternate so that both see the same machine; each figure
is the median of its rounds.  Also shown: the package's own share, the
package's call against the bare ctypes call it makes.
"""

from __future__ import annotations

import argparse
import ctypes
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=str(SOURCE / "build" / "default"))
    parser.add_argument("--iterations", type=int, default=20000)
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()
    build = Path(args.build).resolve()

    scratch = tempfile.TemporaryDirectory(prefix="vantor-bench-")
    for folder in ("config", "runtime"):
        os.mkdir(os.path.join(scratch.name, folder), 0o700)
    os.environ["XDG_CONFIG_HOME"] = os.path.join(scratch.name, "config")
    os.environ["XDG_RUNTIME_DIR"] = os.path.join(scratch.name, "runtime")
    os.environ["VANTORLIB_PATH"] = str(build / "lib" / "libvantorlib.so.2")
    sys.path.insert(0, str(SOURCE / "python"))

    # The simulator on one CPU and the client (Python, and the C loop it
    # starts) on another, so that neither waits for the other's CPU.
    cpus = sorted(os.sched_getaffinity(0))
    pin_simulator = ["taskset", "-c", str(cpus[0])] if len(cpus) > 1 else []
    if len(cpus) > 1:
        os.sched_setaffinity(0, {cpus[1]})
    simulator = subprocess.Popen([*pin_simulator, str(build / "bin" / "vantorsim"), "--port", "0"],
                                 stdout=subprocess.PIPE, text=True)
    try:
        line = ""
        while not line.startswith("vantorsim: ready"):
            line = simulator.stdout.readline()
        port = int(line.split("tcp=127.0.0.1:")[1].split()[0])
        setting = Path(os.environ["XDG_CONFIG_HOME"], "linkwerk",
                       "vantor58-command-set-toolkit", "TCP Port")
        setting.parent.mkdir(parents=True)
        setting.write_bytes(struct.pack("<I", port))
        run(build, args.iterations, args.rounds)
    finally:
        simulator.terminate()
        simulator.wait()


def per_call_ns(call, iterations: int) -> float:
    start = time.perf_counter_ns()
    for _ in range(iterations):
        call()
    return (time.perf_counter_ns() - start) / iterations


def run(build: Path, iterations: int, rounds: int) -> None:
    import vantor
    from vantor._library import lib

    c_loop = [str(build / "bin" / "bench_status_loop"), "127.0.0.1", str(iterations), "1"]
    python_ns, bare_ns, c_ns = [], [], []
    with vantor.connect(host="127.0.0.1") as controller:
        word = ctypes.c_uint16()
        bare = lib.tkcmdset_status
        port = controller.port
        for _ in range(rounds):
            python_ns.append(per_call_ns(controller.status, iterations))
            bare_ns.append(per_call_ns(lambda: bare(port, ctypes.byref(word)), iterations))
            output = subprocess.run(c_loop, capture_output=True, text=True, check=True).stdout
            c_ns.append(float(output.split()[1]))
    python, bare_call, c = (statistics.median(v) for v in (python_ns, bare_ns, c_ns))
    print(f"status read, {iterations} calls x {rounds} rounds, medians:")
    print(f"  C (api_get_status)          {c / 1000:8.2f} us per call")
    print(f"  Python (Controller.status)  {python / 1000:8.2f} us per call")
    print(f"  Python, bare ctypes call    {bare_call / 1000:8.2f} us per call")
    print(f"  added by Python             {(python - c) / 1000:8.2f} us per call "
          f"(ratio {python / c:.3f})")
    print(f"  of which the package itself {(python - bare_call) / 1000:8.2f} us per call")


if __name__ == "__main__":
    main()
