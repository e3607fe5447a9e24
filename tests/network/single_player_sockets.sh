#!/usr/bin/env bash
# A single-player run of the game opens no IPv4 or IPv6 socket: the network
# manager exists but nothing starts it. Runs the game for a few seconds under
# strace, ends it with SIGTERM by its process id, and looks for AF_INET in
# the socket calls. Every wait is bounded, and neither the game nor strace
# outlives the script, however it ends.
#   single_player_sockets.sh <pyrdon executable>
set -u
game="$1"
work="$(mktemp -d)"
tracer=""

running() { [ -n "$tracer" ] && kill -0 "$tracer" 2>/dev/null; }
# Polls up to $1 tenths of a second for strace (and with it the game) to end.
wait_for_end() {
  for _ in $(seq "$1"); do running || return 0; sleep 0.1; done
  ! running
}
cleanup() {
  if running; then
    [ -s "$work/pid" ] && kill -KILL "$(cat "$work/pid")" 2>/dev/null
    kill -KILL "$tracer" 2>/dev/null
    wait "$tracer" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The shell writes its id and becomes the game, so the id is the game's.
strace -f -qq -e trace=socket -o "$work/trace" \
  sh -c 'echo $$ >"$1"; exec "$2"' sh "$work/pid" "$game" &
tracer=$!
for _ in $(seq 600); do [ -s "$work/pid" ] && break; sleep 0.1; done
if [ ! -s "$work/pid" ]; then
  echo "the game did not start under strace" >&2
  exit 1
fi
sleep 4
running && kill -TERM "$(cat "$work/pid")"
# SIGTERM asks the game to end after its frame; a loaded machine gets time.
if ! wait_for_end 1200; then
  echo "the game did not end within 120 s of SIGTERM" >&2
  exit 1
fi
wait "$tracer"
if grep -E "AF_INET6?," "$work/trace"; then
  echo "a single-player run opened an internet socket" >&2
  exit 1
fi
echo "no internet socket among $(grep -c 'socket(' "$work/trace") socket calls"
