# Sourced by the launchers: starts one simulated controller and points
# linkwerk's settings at it, in a private folder that is removed on exit.
#
#   start_simulator [vantorsim flags...]
#
# Sets sim_pid, sim_port (its TCP port on 127.0.0.1) and work (the private
# folder), exports XDG_CONFIG_HOME; the user's own settings are not touched.

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-demo-XXXXXX")
sim_pid=
stop_simulator() {
  if [[ -n "$sim_pid" ]]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_simulator EXIT

start_simulator() {
  mkfifo "$work/sim.out"
  "$build/bin/vantorsim" --port 0 "$@" >"$work/sim.out" &
  sim_pid=$!

  # The simulator describes itself, then prints
  # "vantorsim: ready tcp=ADDR:PORT ..." once every face listens.
  exec 3<"$work/sim.out"
  sim_port=
  while IFS= read -r -t 10 line <&3; do
    echo "$line"
    if [[ "$line" =~ ^vantorsim:\ ready\ tcp=[^:]+:([0-9]+) ]]; then
      sim_port=${BASH_REMATCH[1]}
      break
    fi
  done
  if [[ -z "$sim_port" ]]; then
    echo "the simulator did not get ready" >&2
    exit 1
  fi
  # Keep draining its output so that it never blocks on a full pipe.
  cat <&3 >/dev/null &
  exec 3<&-

  # linkwerk keeps one file per settings value; a 32-bit number is 4 bytes,
  # least significant first.
  export XDG_CONFIG_HOME="$work/config"
  local key="$XDG_CONFIG_HOME/linkwerk/vantor58-command-set-toolkit"
  mkdir -p -m 0700 "$XDG_CONFIG_HOME" "$XDG_CONFIG_HOME/linkwerk" "$key"
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((sim_port & 255)) $((sim_port >> 8 & 255)) 0 0)" \
    >"$key/TCP Port"
}
