#!/usr/bin/env bash
# Runs a command beside a private JACK server (dummy backend, no realtime), in a
# mount namespace of its own with a private /dev/shm, so parallel JACK tests
# never share a server, a client name or the metadata database; and in a PID
# namespace of its own, so that nothing the command started (a midi-server a
# crashed test never stopped) outlives it: the kernel ends every process in
# the namespace when this script, its first process, ends, and --kill-child
# ends the script when the runner kills unshare. /proc is mounted afresh to
# match the namespace (LeakSanitizer finds its threads there).
# Exit 77 (skipped) when jackd is not installed.
set -euo pipefail

if [ -z "${WITH_JACK_INNER:-}" ]; then
  command -v jackd >/dev/null || { echo "with_jack: jackd not installed; skipped"; exit 77; }
  exec unshare --mount --pid --mount-proc --kill-child --propagation private env WITH_JACK_INNER=1 "$0" "$@"
fi

mount -t tmpfs -o size=256m,mode=1777 tmpfs /dev/shm
# A temporary folder under /dev/shm is hidden by the new mount: make it again.
if [ -n "${TMPDIR:-}" ]; then mkdir -p "$TMPDIR"; fi
export JACK_DEFAULT_SERVER=default JACK_NO_START_SERVER=1
log=$(mktemp)
# Without realtime scheduling, on a busy machine, a client often misses a short
# cycle (64 frames, 1.3 ms: hundreds of xruns a second), and MIDI written in a
# missed cycle can be lost. 2048 frames (43 ms) leave the clients time enough.
jackd --no-realtime --name default --port-max 64 -d dummy -r 48000 -p 2048 >"$log" 2>&1 &
jpid=$!
stop_jack() {
  kill -TERM "$jpid" 2>/dev/null || true
  for _ in $(seq 300); do kill -0 "$jpid" 2>/dev/null || break; sleep 0.01; done
  kill -KILL "$jpid" 2>/dev/null || true
  wait "$jpid" 2>/dev/null || true
  rm -f "$log"
}
trap stop_jack EXIT
until [ "$(jack_wait -c 2>/dev/null)" = running ]; do
  if ! kill -0 "$jpid" 2>/dev/null; then
    echo "with_jack: jackd did not start:"; cat "$log"; exit 91
  fi
  sleep 0.01
done
"$@"
