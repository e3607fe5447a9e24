#!/usr/bin/env bash
# A single-player run of the game opens no IPv4 or IPv6 socket: the network
# manager exists but nothing starts it. Runs the game for a few seconds under
# strace, ends it with SIGTERM by its process id, and looks for AF_INET in
# the socket calls.
#   single_player_sockets.sh <pyrdon executable>
set -u
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The shell writes its id and becomes the game, so the id is the game's.
strace -f -qq -e trace=socket -o "$work/trace" \
  sh -c 'echo $$ >"$1"; exec "$2"' sh "$work/pid" "$game" &
tracer=$!
for _ in $(seq 50); do [ -s "$work/pid" ] && break; sleep 0.1; done
sleep 4
kill -TERM "$(cat "$work/pid")"
wait "$tracer"
if grep -E "AF_INET6?," "$work/trace"; then
  echo "a single-player run opened an internet socket" >&2
  exit 1
fi
echo "no internet socket among $(grep -c 'socket(' "$work/trace") socket calls"
