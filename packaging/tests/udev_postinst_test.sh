#!/usr/bin/env bash
# The udev rule's postinst as dpkg runs it on a machine with udev: it reloads
# the rules and sends a change event to the hidraw nodes of the controllers
# alone (both generations), never to the other HID devices.  The machine's
# hidraw class, /run and udevadm are stand-ins inside a mount namespace of
# the test's own; it is skipped where no such namespace can be made.
#
#   udev_postinst_test.sh <postinst>
set -euo pipefail
postinst=$(realpath "$1")
if [[ "${2:-}" != --inside ]]; then
  if ! unshare -rm true 2>/dev/null; then
    echo "skipped: no mount namespace can be made here"
    exit 77
  fi
  exec unshare -rm --propagation private "$0" "$postinst" --inside
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
cat >"$scratch/bin/udevadm" <<STANDIN
#!/bin/sh
echo "\$*" >>"$scratch/calls"
STANDIN
chmod +x "$scratch/bin/udevadm"
mount -t tmpfs none /sys/class
mount -t tmpfs none /run

# Each node with the HID_ID its HID parent reports.
add_node() {
  mkdir -p "/sys/class/hidraw/$1/device"
  echo "HID_ID=$2" >"/sys/class/hidraw/$1/device/uevent"
}
failures=0
expect() {
  local what=$1 wanted=$2
  local actual
  rm -f "$scratch/calls"
  PATH="$scratch/bin:$PATH" sh "$postinst" configure
  actual=$(cat "$scratch/calls" 2>/dev/null || true)
  if [[ "$actual" != "$wanted" ]]; then
    echo "FAILED: $what: udevadm was called with"$'\n'"$actual"$'\n'"instead of"$'\n'"$wanted"
    failures=$((failures + 1))
  fi
}

mkdir /run/udev
add_node hidraw0 0003:0000046D:0000C52B  # a mouse
add_node hidraw1 0003:00000483:00005740  # the same vendor's other product
expect "no controller plugged in" "control --reload-rules"

add_node hidraw2 0003:00000483:00005A3C  # second generation
add_node hidraw3 0005:00000483:00005A3C  # the same ids over Bluetooth
add_node hidraw4 0003:00000483:00005a3b  # first generation, as some kernels print it
expect "both generations plugged in" "control --reload-rules
trigger --action=change /sys/class/hidraw/hidraw2 /sys/class/hidraw/hidraw4"

rmdir /run/udev
expect "no udev running (a chroot)" ""

echo "udev postinst: $failures failures"
((failures == 0))
