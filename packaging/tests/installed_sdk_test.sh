#!/usr/bin/env bash
# The SDK as a client gets it: the example built against an installed tree
# alone, once through the CMake package and once through pkg-config, and run
# against that tree's simulator over TCP on loopback and over its simulated
# USB device.
#
#   installed_sdk_test.sh <source folder> <libdir> --install <build folder>
#       installs the build into a scratch prefix first
#   installed_sdk_test.sh <source folder> <libdir> --root <unpacked packages>
#       a tree laid out as installed in /usr, unpacked elsewhere: the example
#       is the one the packages install, and pkg-config sees the tree as the
#       system root its plain /usr paths are in
set -euo pipefail
source_dir=$1 libdir=$2 mode=$3 from=$4
examples=$source_dir/examples

# The simulator helper works in a private folder ($work) that it removes on
# exit; everything here lives in it.
source "$source_dir/scripts/lib/simulator.sh"
if [[ "$mode" == --install ]]; then
  prefix=$work/prefix
  cmake --install "$from" --prefix "$prefix" >/dev/null
else
  prefix=$from/usr
  examples=$prefix/share/doc/libvantorlib-dev/examples
  export PKG_CONFIG_SYSROOT_DIR=$from
fi
# Where the simulator helper finds vantorsim.
build=$prefix

configure_example() {
  local folder=$1
  shift
  cmake -S "$examples" -B "$folder" -G Ninja "$@" >"$folder.log" 2>&1 \
    || { cat "$folder.log"; exit 1; }
  cmake --build "$folder" >>"$folder.log" 2>&1 || { cat "$folder.log"; exit 1; }
}
# Nothing but the prefix to find vantorlib in.
configure_example "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
found=$(sed -n 's/^vantorlib_DIR:PATH=//p' "$work/with-cmake/CMakeCache.txt")
[[ "$found" == "$prefix/$libdir/cmake/vantorlib" ]] || { echo "vantorlib found in $found"; exit 1; }
PKG_CONFIG_LIBDIR="$prefix/$libdir/pkgconfig" configure_example "$work/with-pkg-config" -DUSE_PKG_CONFIG=ON

# Port locks in a private folder of the test's own, whatever the machine has.
mkdir -m 0700 "$work/usb" "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
start_simulator --usb "$work/usb" >/dev/null
export LD_LIBRARY_PATH="$prefix/$libdir"

check_run() {
  local what=$1
  shift
  if ! "$@" >"$work/out" 2>&1 || ! grep -q "^generation 2 controller, output 1" "$work/out" \
      || ! grep -q "^active:" "$work/out" || ! grep -q "^default:" "$work/out"; then
    echo "FAILED: $what"
    cat "$work/out"
    exit 1
  fi
  echo "ok: $what"
}
check_run "CMake package, TCP" "$work/with-cmake/vantor-show-output" 127.0.0.1
check_run "pkg-config, TCP" "$work/with-pkg-config/vantor-show-output" 127.0.0.1
check_run "CMake package, simulated USB" env LD_PRELOAD="$prefix/$libdir/vantorsim/libsimhid.so" \
  VANTORSIM_HID_DIR="$work/usb" "$work/with-cmake/vantor-show-output" usb
cat "$work/out"
