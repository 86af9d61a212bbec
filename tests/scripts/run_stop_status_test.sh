#!/usr/bin/env bash
# scripts/unit, scripts/run --status and scripts/run --stop in a private HOME,
# against a unit simulator recorded the way scripts/run records it (the rest of
# the suite is not needed to show what these commands stop, keep and report).
#
# usage: run_stop_status_test.sh SOURCE_DIR UNIT_SIMULATOR
set -euo pipefail
src=$1
simulator=$2

home=$(mktemp -d)
pids=()
cleanup() {
  ((${#pids[@]})) && kill "${pids[@]}" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME
state="$home/.local/state/vnl"
simulate="$state/simulate"
pipe="$simulate/unit-input"
mkdir -p "$state/log" "$simulate"

fail() { echo "FAIL: $*" >&2; exit 1; }
# Runs a command that must end by itself: a hang fails the test (status 124).
bounded() { timeout 10 "$@"; }
gone_within_5s() { for _ in $(seq 50); do [[ -e "$1" ]] || return 0; sleep 0.1; done; return 1; }

start_simulator() {
  "$simulator" --input "$pipe" >"$state/log/unit-simulator.log" 2>&1 &
  sim=$!
  pids+=("$sim")
  for _ in $(seq 50); do
    grep -q '^unit simulator listening' "$state/log/unit-simulator.log" && return 0
    sleep 0.1
  done
  fail "the simulator did not start"
}

expect_no_simulator() {  # WHEN
  local status=0 out
  out=$(bounded "$src/scripts/unit" tap f1 2>&1) || status=$?
  [[ $status -eq 1 ]] || fail "$1: scripts/unit ended with $status, not 1 ($out)"
  [[ "$out" == *"no unit simulator is running (start one with scripts/run --simulate)"* ]] ||
    fail "$1: scripts/unit said \"$out\""
}

# Nothing ever ran.
expect_no_simulator "in a fresh HOME"
status=0
out=$(bounded "$src/scripts/run" --status) || status=$?
[[ $status -eq 3 && "$out" == *"unit_simulator: not running"* ]] ||
  fail "--status with nothing running: $status \"$out\""
bounded "$src/scripts/run" --stop >/dev/null || fail "--stop with nothing running failed"

# A pipe left by a simulator killed outright, its pid now another program's.
mkfifo "$pipe"
echo $$ >"$state/unit_simulator.pid"
expect_no_simulator "with a stale pipe"

# The simulator makes its pipe (over the stale one) and removes it when stopped.
start_simulator
[[ -p "$pipe" ]] || fail "the simulator made no pipe"
kill -TERM "$sim"
gone_within_5s "$pipe" || fail "the pipe outlived the simulator"

# A recorded simulator: scripts/unit reaches it, --status shows it, and --stop
# ends it and removes the simulation, keeping its preferences and leaving alone
# a process whose pid file names another program.
start_simulator
echo "$sim" >"$state/unit_simulator.pid"
sleep 600 &
bystander=$!
pids+=("$bystander")
echo "$bystander" >"$state/midi-server.pid"
mkdir -p "$simulate/config/autostart" "$simulate/data/Varnel" "$simulate/state" "$simulate/cache"
touch "$simulate/config/com.varnel.TesselQV.plist" "$simulate/config/autostart/TesselLauncher.desktop" \
  "$simulate/data/Varnel/TesselBackground"

bounded "$src/scripts/unit" send "B0 10 01" >/dev/null || fail "scripts/unit could not send"
for _ in $(seq 50); do
  grep -q '^? no driver connected' "$state/log/unit-simulator.log" && break
  sleep 0.1
done
grep -q '^? no driver connected' "$state/log/unit-simulator.log" ||
  fail "the simulator did not read the line scripts/unit sent"
# Switches are named as the application labels them, too.
out=$(bounded "$src/scripts/unit" tap M5) || fail "scripts/unit tap M5 failed ($out)"
[[ "$out" == *"sent BF 12 13"*"sent BF 13 13"* ]] || fail "scripts/unit tap M5 said \"$out\""

out=$(bounded "$src/scripts/run" --status) || fail "--status with a simulator running failed"
[[ "$out" == *"unit_simulator: running (pid $sim)"* && "$out" == *"midi-server: not running"* &&
   "$out" == *"simulated suite: $simulate"* ]] || fail "--status said \"$out\""

bounded "$src/scripts/run" --stop >/dev/null || fail "--stop failed"
gone_within_5s "/proc/$sim" || fail "--stop left the simulator running"
kill -0 "$bystander" 2>/dev/null || fail "--stop ended a process that was not the suite's"
for path in "$pipe" "$state/unit_simulator.pid" "$state/midi-server.pid" "$simulate/data" \
            "$simulate/state" "$simulate/cache" "$simulate/config/autostart"; do
  [[ ! -e "$path" ]] || fail "--stop left $path"
done
[[ -f "$simulate/config/com.varnel.TesselQV.plist" ]] || fail "--stop removed the simulation's preferences"
expect_no_simulator "after --stop"
echo "ok"
