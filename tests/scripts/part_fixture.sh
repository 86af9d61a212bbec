# shellcheck shell=bash
# What the tests of scripts/run's parts alone share: the parts' folder, a
# temporary folder, and the processes a test starts, ended with it. Sourced
# with the source folder as $1.
set -euo pipefail
lib="$1/scripts/run-lib"
work=$(mktemp -d)
pids=()
cleanup() {
  { ((${#pids[@]})) && kill -KILL "${pids[@]}" && wait; } 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
