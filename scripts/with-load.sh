#!/usr/bin/env bash
# Runs a command while N busy loops load the machine, to see whether tests
# hold when the processor is shared:
#
#   scripts/with-load.sh N -- command [args...]
#
# Each loop is a process of its own that spins until it is stopped, and ends
# by itself after PYRDON_LOAD_LIMIT seconds (default 4 hours) should
# everything else be lost. The loops are stopped when the command ends, also
# when it fails or the script is interrupted; the script exits with the
# command's status.
set -uo pipefail

usage() {
  echo "usage: $0 N -- command [args...]" >&2
  exit 2
}
[ $# -ge 3 ] || usage
count="$1"
shift
[[ "$count" =~ ^[0-9]+$ ]] || usage
[ "$1" = "--" ] || usage
shift
limit="${PYRDON_LOAD_LIMIT:-14400}"
[[ "$limit" =~ ^[0-9]+$ ]] || { echo "$0: PYRDON_LOAD_LIMIT must be a number of seconds" >&2; exit 2; }

loops=()
stop_loops() {
  local pid
  for pid in "${loops[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${loops[@]}"; do
    wait "$pid" 2>/dev/null
  done
  loops=()
}
trap stop_loops EXIT
trap 'stop_loops; exit 130' INT
trap 'stop_loops; exit 143' TERM

for ((i = 0; i < count; i++)); do
  # A shell loop that reads the clock only now and then: it spends its time
  # spinning, not asking the system for the time.
  bash -c 'end=$((SECONDS + $1)); while [ "$SECONDS" -lt "$end" ]; do for ((j = 0; j < 100000; j++)); do :; done; done' \
    busy-loop "$limit" &
  loops+=("$!")
done

# In the foreground, so that Ctrl-C reaches the command as it would without
# the load; the traps run once it has ended.
"$@"
status=$?
stop_loops
exit "$status"
