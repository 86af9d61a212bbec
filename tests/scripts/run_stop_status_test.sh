#!/usr/bin/env bash
# scripts/unit, scripts/run --status and scripts/run --stop in a private HOME,
# against a unit simulator recorded the way scripts/run records it, with this
# script in the driver's place (the rest of the suite is not needed to show
# what these commands send, tell, stop, keep and report).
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
  # As scripts/run starts it: every line stamped.
  VNL_LOG_TO_STDERR=1 "$simulator" --input "$pipe" >"$state/log/unit-simulator.log" 2>&1 &
  sim=$!
  pids+=("$sim")
  for _ in $(seq 50); do
    # Its own line, stamped with its pid: the log may still hold the last one's.
    grep -q " unit_simulator\[$sim\]: unit simulator listening" "$state/log/unit-simulator.log" && return 0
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
out=$(bounded "$src/scripts/run" --status 2>"$home/status.err") || status=$?
[[ $status -eq 3 && "$out" == *"unit_simulator: not running"* ]] ||
  fail "--status with nothing running: $status \"$out\""
[[ ! -s "$home/status.err" ]] || fail "--status in a fresh HOME said \"$(<"$home/status.err")\""
out=$(bounded "$src/scripts/run" --stop) || fail "--stop with nothing running failed"
[[ "$out" == "run: nothing was running" ]] || fail "--stop with nothing running said \"$out\""
status=0
out=$(bounded "$src/scripts/unit" received 2>&1) || status=$?
[[ $status -eq 1 && "$out" == *"no unit simulator is running"* ]] ||
  fail "received with nothing running: $status \"$out\""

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
  grep -q ': ? no driver connected' "$state/log/unit-simulator.log" && break
  sleep 0.1
done
grep -q ': ? no driver connected' "$state/log/unit-simulator.log" ||
  fail "the simulator did not read the line scripts/unit sent"
# Switches go by the labels the application shows, in any case and with or
# without quotes, and by their short names.
for name_and_code in "M5 13" "Shift 14" "shift 14" "misc1 14" "Stop 3A" "transport3 3A" "0 28" \
                     "key1 28" "Center 3D" "cursor5 3D" "Fast Forward 39"; do
  code=${name_and_code##* }
  name=${name_and_code% *}
  # shellcheck disable=SC2086  # unquoted on purpose: the words of a label
  out=$(bounded "$src/scripts/unit" tap $name) || fail "scripts/unit tap $name failed ($out)"
  [[ "$out" == "sent BF 12 $code"$'\n'"sent BF 13 $code" ]] || fail "scripts/unit tap $name said \"$out\""
done
out=$(bounded "$src/scripts/unit" press "Right Page 1") || fail "press \"Right Page 1\" failed"
[[ "$out" == "sent BF 12 20" ]] || fail "press \"Right Page 1\" said \"$out\""
status=0
out=$(bounded "$src/scripts/unit" tap Shif 2>&1) || status=$?
[[ $status -eq 2 && "$out" == *'no switch "Shif"'* ]] || fail "an unknown name: $status \"$out\""
out=$(bounded "$src/scripts/unit" --help) || fail "scripts/unit --help failed"
[[ "$out" == *"Shift, Assign/Utility (misc1, misc2)"* && "$out" == *"Rewind, Fast Forward, Stop"* ]] ||
  fail "scripts/unit --help lists no labels: \"$out\""

# What the unit received, in words (the raw bytes on request), from a driver
# that sends a light and a display line.
out=$(bounded "$src/scripts/unit" received) || fail "received failed"
[[ "$out" == "(nothing received since the simulator started)" ]] || fail "received said \"$out\""
port=$(sed -n 's/.*: unit simulator listening on 127\.0\.0\.1 port \([0-9]*\)$/\1/p' "$state/log/unit-simulator.log")
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf '\xBF\x12\x14\xF0\x7D\x25\x43\x00\x05Hello\xF7' >&3
for _ in $(seq 100); do
  [[ $(grep -c ': < ' "$state/log/unit-simulator.log") -ge 2 ]] && break
  sleep 0.1
done
out=$(bounded "$src/scripts/unit" received) || fail "received failed"
[[ "$out" == "Shift light on"$'\n''Right Display Line 1 shows "Hello"' ]] || fail "received said \"$out\""
out=$(bounded "$src/scripts/unit" received 1 --raw) || fail "received --raw failed"
[[ "$out" == "F0 7D 25 43 00 05 48 65 6C 6C 6F F7" ]] || fail "received --raw said \"$out\""
exec 3>&-

out=$(bounded "$src/scripts/run" --status) || fail "--status with a simulator running failed"
[[ "$out" == *"unit_simulator: running (pid $sim)"* && "$out" == *"midi-server: not running"* &&
   "$out" == *"simulated suite: $simulate"* ]] || fail "--status said \"$out\""

# With a TMPDIR that names no folder, as with any.
out=$(TMPDIR="$home/no-such-folder" bounded "$src/scripts/run" --stop) || fail "--stop failed"
[[ "$out" == *"run: stopping unit_simulator (pid $sim)"* && "$out" == *"run: stopped" ]] ||
  fail "--stop said \"$out\""
gone_within_5s "/proc/$sim" || fail "--stop left the simulator running"
kill -0 "$bystander" 2>/dev/null || fail "--stop ended a process that was not the suite's"
for path in "$pipe" "$state/unit_simulator.pid" "$state/midi-server.pid" "$simulate/data" \
            "$simulate/state" "$simulate/cache" "$simulate/config/autostart"; do
  [[ ! -e "$path" ]] || fail "--stop left $path"
done
[[ -f "$simulate/config/com.varnel.TesselQV.plist" ]] || fail "--stop removed the simulation's preferences"
expect_no_simulator "after --stop"
status=0
out=$(bounded "$src/scripts/unit" received 2>&1) || status=$?
[[ $status -eq 1 ]] || fail "received after --stop: $status \"$out\""

# A stop whose output nobody reads (a pipe's reader that ended at once, with
# SIGPIPE at its default as a shell on a terminal has it) still stops
# everything and clears its lock record.
start_simulator
echo "$sim" >"$state/unit_simulator.pid"
bounded env --default-signal=PIPE "$src/scripts/run" --stop | head -n 0
gone_within_5s "/proc/$sim" || fail "--stop into a closed pipe left the simulator running"
[[ ! -s "$state/run.lock" ]] || fail "--stop into a closed pipe left its lock record \"$(<"$state/run.lock")\""
notes=("$state"/run-output.*)
[[ ! -e "${notes[0]}" ]] || fail "--stop into a closed pipe left its note ${notes[*]}"
echo "ok"
