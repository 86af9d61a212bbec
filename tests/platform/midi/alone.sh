#!/usr/bin/env bash
# Runs a command in a mount namespace of its own with a private /dev/shm, and
# in a PID namespace of its own, as with_jack.sh does but without starting a
# server: for programs that start and stop their JACK servers themselves
# (a jackd, a PipeWire), which must find no server but their own. jackd's
# clients find it through /dev/shm; the kernel ends every process in the
# namespace when this script, its first process, ends.
set -euo pipefail

if [ -z "${ALONE_INNER:-}" ]; then
  exec unshare --mount --pid --mount-proc --kill-child --propagation private env ALONE_INNER=1 "$0" "$@"
fi

mount -t tmpfs -o size=256m,mode=1777 tmpfs /dev/shm
# A temporary folder under /dev/shm is hidden by the new mount: make it again.
if [ -n "${TMPDIR:-}" ]; then mkdir -p "$TMPDIR"; fi
export JACK_DEFAULT_SERVER=default JACK_NO_START_SERVER=1
"$@"
