"""A USB controller that is there but may not be opened.

The library tells a refused open from an absent controller by the hidraw
nodes in /sys/class/hidraw and /dev, so the test runs in a private mount
namespace where those hold one controller whose node the user may not open,
as an unprivileged user; and a stand-in for the simulated USB device that
answers the listing but refuses the open, as a hidraw node does."""

from __future__ import annotations

import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading

import pytest
from conftest import child_environment

NOBODY = 65534
_UEVENT = "DRIVER=hid-generic\nHID_ID=0003:00000483:00005A3C\nHID_NAME=controller\n"
# Mounted over /sys/class and /dev in the namespace, then run as nobody.
_SETUP = (
    "mount -t tmpfs none /sys/class && mkdir -p /sys/class/hidraw/hidraw0/device && "
    "printf '%s' \"$UEVENT\" > /sys/class/hidraw/hidraw0/device/uevent && "
    "mount -t tmpfs none /dev && mknod -m 666 /dev/null c 1 3 && "
    ": > /dev/hidraw0 && chmod 000 /dev/hidraw0 && "
    f"exec setpriv --reuid={NOBODY} --regid={NOBODY} --clear-groups \"$@\""
)
_OPEN = """
import vantor
try:
    vantor.connect(usb=0)
except vantor.ControllerError as refused:
    print(type(refused).__name__, refused.name, refused, sep="|")
"""


def identity() -> bytes:
    def field(text: str) -> bytes:
        return text.encode().ljust(128, b"\0")
    return b"i" + struct.pack("<HH", 0x0483, 0x5A3C) + field("Orv") + \
        field("Orv Vantor 58 Controller") + field("E5800999") + field("58E") + b"\x01\0"


class RefusingDevice:
    """Answers the listing and the product check, then refuses every open."""

    def __init__(self, path: str) -> None:
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        self.server.bind(path)
        os.chmod(path, 0o777)
        self.server.listen(8)
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self) -> None:
        answered = 0
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            with client:
                if answered < 2 and client.recv(16) == b"I":
                    answered += 1
                    client.send(identity())
                    client.recv(16)  # until the client closes

    def close(self) -> None:
        self.server.close()


def test_refused_usb_open_names_the_udev_rule():
    if os.geteuid() != 0 or not (shutil.which("unshare") and shutil.which("setpriv")):
        pytest.skip("needs root, unshare and setpriv to make a private mount namespace")
    with tempfile.TemporaryDirectory(prefix="vantor-usb-denied-") as scratch:
        os.chmod(scratch, 0o755)
        folders = {name: os.path.join(scratch, name) for name in ("hid", "config", "runtime")}
        for folder in folders.values():
            os.mkdir(folder, 0o700)
            os.chown(folder, NOBODY, NOBODY)
        device = RefusingDevice(os.path.join(folders["hid"], "device0"))
        env = child_environment()
        env.update(UEVENT=_UEVENT, VANTORSIM_HID_DIR=folders["hid"],
                   XDG_CONFIG_HOME=folders["config"], XDG_RUNTIME_DIR=folders["runtime"],
                   PYTHONDONTWRITEBYTECODE="1")
        try:
            run = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                                  _SETUP, "sh", sys.executable, "-c", _OPEN],
                                 env=env, capture_output=True, text=True, timeout=60)
        finally:
            device.close()
    if run.returncode != 0 and not run.stdout:
        pytest.skip(f"cannot make the private mount namespace: {run.stderr.strip()}")
    kind, name, message = run.stdout.strip().split("|")
    assert kind == "PermissionDeniedError", run.stdout
    assert name == "TKCMDSET_DEVICE_OPEN_FAILED"
    assert "70-vantor-controller.rules" in message
