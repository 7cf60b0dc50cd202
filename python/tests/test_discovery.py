"""The network search, only inside network namespaces made for the test:
the search runs in a "near" namespace, a simulated controller answers in a
"far" one, joined by a veth pair with private addresses of their own."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys

import pytest
from conftest import VANTORSIM, child_environment

NEAR_ADDRESS, FAR_ADDRESS = "10.231.7.1/24", "10.231.7.2"


def ip(*arguments: str) -> bool:
    return subprocess.run(["ip", *arguments], capture_output=True).returncode == 0


@pytest.fixture
def namespaces():
    if os.geteuid() != 0:
        pytest.skip("discovery tests need root to create network namespaces")
    if shutil.which("ip") is None:
        pytest.skip("the ip command is not available")
    tag = str(os.getpid())
    near, far = f"vpy-near-{tag}", f"vpy-far-{tag}"
    steps = [
        ("netns", "add", near), ("netns", "add", far),
        ("link", "add", f"vn{tag}", "netns", near, "type", "veth", "peer", "name", f"vf{tag}",
         "netns", far),
        ("-n", near, "addr", "add", NEAR_ADDRESS, "dev", f"vn{tag}"),
        ("-n", far, "addr", "add", FAR_ADDRESS + "/24", "dev", f"vf{tag}"),
        ("-n", near, "link", "set", f"vn{tag}", "up"), ("-n", far, "link", "set", f"vf{tag}", "up"),
        ("-n", far, "link", "set", "lo", "up"),
    ]
    try:
        for step in steps:
            if not ip(*step):
                pytest.skip(f"cannot set up network namespaces: ip {' '.join(step)}")
        yield near, far, f"vn{tag}"
    finally:
        ip("netns", "del", near)  # takes the veth pair with it
        ip("netns", "del", far)


_SEARCH = "import sys, vantor; print(vantor.discover(sys.argv[1:] or None))"


def test_discover_finds_the_controller_once(namespaces):
    near, far, near_link = namespaces
    responder = subprocess.Popen(
        ["ip", "netns", "exec", far, str(VANTORSIM), "--port", "0", "--address", FAR_ADDRESS,
         "--discovery"], stdout=subprocess.PIPE, text=True)
    try:
        while not responder.stdout.readline().startswith("vantorsim: ready"):
            assert responder.poll() is None, "the simulator did not start"
        for interfaces in ([], [near_link]):
            found = subprocess.run(["ip", "netns", "exec", near, sys.executable, "-c", _SEARCH,
                                    *interfaces], env=child_environment(), capture_output=True,
                                   text=True, timeout=30)
            assert found.returncode == 0, found.stderr
            assert found.stdout.strip() == str([FAR_ADDRESS])
        # One name as a text is not a list of one-letter names.
        refused = subprocess.run(["ip", "netns", "exec", near, sys.executable, "-c",
                                  f"import vantor; vantor.discover({near_link!r})"],
                                 env=child_environment(), capture_output=True, text=True,
                                 timeout=30)
        assert "TypeError" in refused.stderr, refused.stderr
    finally:
        responder.terminate()
        responder.wait(timeout=10)
