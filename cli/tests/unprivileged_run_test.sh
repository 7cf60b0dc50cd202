#!/bin/sh
# vantorctl as a system service or cron job runs it: an unprivileged user
# with no home folder, no XDG folders and an empty environment.  It must
# work with the default settings, and a lock folder that is not safe must be
# refused in words that name it.  The controllers are simulators on the
# default TCP port of a loopback in a network namespace of the test's own.
#
#   unprivileged_run_test.sh VANTORCTL VANTORSIM
set -u
vantorctl=$1
vantorsim=$2
skip() { echo "SKIP: $*"; exit 77; }

[ "$(id -u)" = 0 ] || skip "needs root to run as another user"
uid=40000
while getent passwd "$uid" >/dev/null || getent group "$uid" >/dev/null; do uid=$((uid + 1)); done
as_user() { setpriv --reuid="$uid" --regid="$uid" --clear-groups "$@"; }
as_user test -x "$vantorctl" || skip "$vantorctl cannot be run by uid $uid"

if [ "${IN_NAMESPACE:-}" != yes ]; then
  IN_NAMESPACE=yes exec unshare --net "$0" "$@" || skip "no network namespace of our own"
fi
ip link set lo up || skip "cannot bring up the namespace's loopback"

scratch=$(mktemp -d)
chmod 0755 "$scratch"
trap 'kill "$sim" 2>/dev/null; wait 2>/dev/null; rm -rf "$scratch"' EXIT
failures=0

start_simulator() {
  "$vantorsim" --port 1234 --generation "$1" >"$scratch/sim" 2>&1 &
  sim=$!
  for _ in $(seq 50); do grep -q 'vantorsim: ready' "$scratch/sim" && return; sleep 0.1; done
  echo "simulator did not start:"; cat "$scratch/sim"; exit 1
}
stop_simulator() { kill "$sim"; wait "$sim"; }

run_bare() { as_user env -i PATH=/usr/bin:/bin HOME=/nonexistent "$@"; }

# expect CASE EXIT_CODE PATTERN-IN-OUTPUT COMMAND...
expect() {
  name=$1 code=$2 pattern=$3
  shift 3
  "$@" >"$scratch/out" 2>&1
  got=$?
  if [ "$got" != "$code" ] || ! grep -q -- "$pattern" "$scratch/out"; then
    echo "FAIL $name: exit $got (wanted $code), output:"; cat "$scratch/out"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

for generation in 2 1; do
  start_simulator "$generation"
  expect "generation $generation, empty environment" 0 "serial" \
    run_bare "$vantorctl" --host 127.0.0.1 info
  stop_simulator
done

start_simulator 2
expect "no HOME at all" 0 "serial" as_user env -i PATH=/usr/bin:/bin "$vantorctl" --host 127.0.0.1 info
mkdir -m 1777 "$scratch/open"
chown "$uid:$uid" "$scratch/open"; chmod 1777 "$scratch/open"
expect "world-writable lock folder refused by name" 74 \
  "the port lock folder $scratch/open is writable by other users" \
  as_user env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$scratch/open" \
  "$vantorctl" --host 127.0.0.1 info
mkdir -m 0755 "$scratch/service"
chown "$uid:$uid" "$scratch/service"
expect "service runtime folder used" 0 "serial" \
  as_user env -i PATH=/usr/bin:/bin HOME=/nonexistent RUNTIME_DIRECTORY="$scratch/service" \
  "$vantorctl" --host 127.0.0.1 info
ls "$scratch/service/linkwerk/TCP_127.0.0.1_1234" >/dev/null || failures=$((failures + 1))
stop_simulator

exit "$failures"
