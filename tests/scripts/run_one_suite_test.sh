#!/usr/bin/env bash
# scripts/run starts one suite at a time: two starts at once and two starts
# 2 s apart leave one working simulated suite that scripts/run --stop ends
# whole, a start while a suite runs changes nothing, and a stop while a start
# is under way ends the start and everything it started. A start killed with
# SIGKILL during its build leaves nothing that blocks the next start or stop:
# either ends the build it left within seconds. A simulator that starts late
# is waited for, one that ends at once is reported in one line.
#
# The starts run in a private HOME from a checkout of the scripts whose
# release build is this build (the suite's programs are built already), with
# no display and no session bus, as over ssh.
#
# usage: run_one_suite_test.sh SOURCE_DIR BINARY_DIR
set -euo pipefail
src=$1
binary=$2

work=$(mktemp -d)
home="$work/home"
root="$work/checkout"
state="$home/.local/state/vnl"
mkdir -p "$home" "$root/scripts" "$root/build" "$root/app/resources" "$root/TesselBackgrounder"
cp "$src"/scripts/{run,setup,unit} "$root/scripts/"
cp "$src/CMakePresets.json" "$root/"
cp "$src/app/resources/VNL_Built_In_Commands.xml" "$root/app/resources/"
cp "$src/TesselBackgrounder/TesselLauncher.desktop.in" "$root/TesselBackgrounder/"
ln -s "$binary" "$root/build/release"

export HOME="$home"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME DISPLAY WAYLAND_DISPLAY \
      DBUS_SESSION_BUS_ADDRESS
# This script's own processes carry this variable; what scripts/run starts does not.
export RUN_ONE_SUITE_TEST=1

fail() { echo "FAIL: $*" >&2; exit 1; }

# The processes of the private HOME that are not this script's: what the
# suite left running.
suite_processes() {
  local process
  for process in /proc/[0-9]*; do
    grep -qz "^HOME=$home\$" "$process/environ" 2>/dev/null || continue
    grep -qz '^RUN_ONE_SUITE_TEST=' "$process/environ" 2>/dev/null && continue
    echo "${process#/proc/} $(cat "$process/comm" 2>/dev/null)"
  done
}

cleanup() {
  local pid _
  timeout 60 env -u RUN_ONE_SUITE_TEST "$root/scripts/run" --stop >/dev/null 2>&1 || true
  while read -r pid _; do kill -KILL "$pid" 2>/dev/null || true; done < <(suite_processes)
  rm -rf "$work"
}
trap cleanup EXIT

# scripts/run as the user runs it; a start of the suite takes a while on a busy machine.
run() { timeout 600 env -u RUN_ONE_SUITE_TEST "$root/scripts/run" "$@"; }
unit() { timeout 60 "$root/scripts/unit" "$@"; }

# A start in the background: its output in $work/NAME.out.
start() { run --simulate >"$work/$1.out" 2>&1 & }

expect_refused() {  # WHAT STATUS OUTPUT
  [[ $2 -eq 1 ]] || fail "$1: the refused start ended with $2 ($3)"
  [[ "$3" != *$'\n'* ]] || fail "$1: the refusal is more than one line: \"$3\""
  [[ "$3" == *"is starting the suite; scripts/run --stop ends it" ||
     "$3" == *"already runs ("*"); scripts/run --stop stops it" ]] ||
    fail "$1: the refused start said \"$3\""
}

# The suite runs whole and answers: the unit's switches reach the driver,
# which lights them.
expect_working_suite() {  # WHAT
  local status out program
  out=$(run --status) || fail "$1: --status ended with $? ($out)"
  for program in unit_simulator midi-server TesselBackground TesselQV; do
    [[ "$out" == *"$program: running"* ]] || fail "$1: $program does not run: \"$out\""
  done
  for _ in $(seq 600); do
    [[ "$(unit received 100)" == *"host-mode command"* ]] && break
    sleep 0.1
  done
  unit tap Shift >/dev/null || fail "$1: scripts/unit tap Shift failed"
  for _ in $(seq 600); do
    out=$(unit received 100)
    [[ "$out" == *"Shift light on"*"Shift light off"* ]] && return 0
    sleep 0.1
  done
  fail "$1: the driver did not light Shift; the unit received \"$out\""
}

# Nothing of the suite runs, at the latest 10 s on.
expect_nothing_left() {  # WHAT
  local left
  for _ in $(seq 100); do
    left=$(suite_processes)
    [[ -z "$left" ]] && return 0
    sleep 0.1
  done
  fail "$1 left running: $left"
}

expect_stop_ends_all() {  # WHAT
  local out
  out=$(run --stop) || fail "$1: --stop ended with $?"
  [[ "$out" == *"run: stopped" ]] || fail "$1: --stop said \"$out\""
  expect_nothing_left "$1: --stop"
  out=$(run --stop) || fail "$1: a second --stop ended with $?"
  [[ "$out" == "run: nothing was running" ]] || fail "$1: a second --stop said \"$out\""
}

# Two starts at once: one starts the suite, the other says so and changes nothing.
start first
start second
status_first=0
status_second=0
wait %1 || status_first=$?
wait %2 || status_second=$?
if ((status_first == 0)); then
  refused=second
  status=$status_second
else
  refused=first
  status=$status_first
  [[ $status_second -eq 0 ]] || fail "neither start started the suite: $(cat "$work"/*.out)"
fi
expect_refused "two starts at once" "$status" "$(<"$work/$refused.out")"
expect_working_suite "after two starts at once"

# A start while the suite runs.
before=$(run --status)
status=0
out=$(run --simulate 2>&1) || status=$?
expect_refused "a start while the suite runs" "$status" "$out"
[[ "$out" == *"already runs ("* ]] || fail "a start while the suite runs said \"$out\""
[[ "$(run --status)" == "$before" ]] || fail "the refused start changed what runs"
expect_stop_ends_all "after two starts at once"

# Two starts 2 s apart.
start first
sleep 2
status=0
out=$(run --simulate 2>&1) || status=$?
expect_refused "a start 2 s after another" "$status" "$out"
wait %1 || fail "the first of two starts 2 s apart failed: $(<"$work/first.out")"
expect_working_suite "after two starts 2 s apart"
expect_stop_ends_all "after two starts 2 s apart"

# A stop while a start is under way ends the start with what it started so far.
start first
for _ in $(seq 6000); do
  [[ -f "$state/unit_simulator.pid" ]] && break
  sleep 0.1
done
[[ -f "$state/unit_simulator.pid" ]] || fail "the start recorded no simulator: $(<"$work/first.out")"
out=$(run --stop) || fail "--stop during a start ended with $?"
[[ "$out" == *"run: ending the start under way (pid "*"run: stopped" ]] ||
  fail "--stop during a start said \"$out\""
status=0
wait %1 || status=$?
[[ $status -ne 0 ]] || fail "the start that --stop ended reported success"
expect_nothing_left "--stop during a start"
out=$(run --stop) || fail "a second --stop ended with $?"
[[ "$out" == "run: nothing was running" ]] || fail "a second --stop said \"$out\""
# A start killed during its build: the build (here one step that sleeps) goes
# on without it, until the next start or stop ends it.
slow_build="$work/slow-build"
mkdir -p "$slow_build"
cat >"$slow_build/CMakeCache.txt" <<'CACHE'
CMAKE_PROJECT_NAME:STATIC=slow
CMAKE_GENERATOR:INTERNAL=Ninja
CMAKE_MAKE_PROGRAM:FILEPATH=ninja
CACHE
cat >"$slow_build/build.ninja" <<'NINJA'
rule slow
  command = sleep 600
build slow_step: slow
build TesselEthernetMIDIDriver midi-server TesselBackground TesselLauncher TesselQV unit_simulator: phony slow_step
NINJA

kill_start_during_build() {  # WHAT
  local pid _
  ln -sfn "$slow_build" "$root/build/release"
  start killed
  for _ in $(seq 600); do
    grep -q ' ninja$' <<<"$(suite_processes)" && break
    sleep 0.1
  done
  grep -q ' ninja$' <<<"$(suite_processes)" || fail "$1: the build did not start: $(<"$work/killed.out")"
  read -r pid _ <"$state/run.lock"
  kill -KILL "$pid"
  wait %1 || true
  ln -sfn "$binary" "$root/build/release"
  out=$(run --status) || true
  [[ "$out" == *"a start (pid $pid) was killed and left running "*"ninja (pid "*"; scripts/run --stop ends them"* ]] ||
    fail "$1: --status after the kill said \"$out\""
  killed_pid=$pid
}

# Within seconds means here: what a start or stop of the suite takes anyway on
# a loaded machine, and not the 600 s that the step would sleep.
few_seconds=60
kill_start_during_build "a killed start, then a start"
began=$SECONDS
out=$(run --simulate 2>&1) || fail "the start after a killed one failed: $out"
[[ "$out" == *"run: taking over from a scripts/run that was killed (pid $killed_pid); ended "*"ninja (pid "* ]] ||
  fail "the start after a killed one said \"$out\""
((SECONDS - began < few_seconds)) || fail "the start after a killed one took $((SECONDS - began)) s"
expect_working_suite "after taking over from a killed start"
expect_stop_ends_all "after taking over from a killed start"

kill_start_during_build "a killed start, then a stop"
began=$SECONDS
out=$(run --stop) || fail "the stop after a killed start ended with $?"
[[ "$out" == "run: ending what a scripts/run that was killed left running (pid $killed_pid); ended "*"ninja (pid "*"run: stopped" ]] ||
  fail "the stop after a killed start said \"$out\""
((SECONDS - began < few_seconds)) || fail "the stop after a killed start took $((SECONDS - began)) s"
expect_nothing_left "the stop after a killed start"

# A simulator slower to start than the script's first look at its log, with
# the last run's log still there: the start waits for the port it listens on
# now. setsid is how scripts/run starts it; this one sleeps first.
mkdir -p "$work/bin"
cat >"$work/bin/setsid" <<'SETSID'
#!/usr/bin/env bash
if [[ "$1" == */unit_simulator ]]; then
  [[ -z "${SIMULATOR_FAILS:-}" ]] || { echo "cannot listen on 127.0.0.1 port 1" >&2; exit 1; }
  sleep 3
fi
exec /usr/bin/setsid "$@"
SETSID
chmod +x "$work/bin/setsid"
mkdir -p "$state/log"
echo "unit simulator listening on 127.0.0.1 port 9" >"$state/log/unit-simulator.log"
out=$(PATH="$work/bin:$PATH" run --simulate 2>&1) || fail "the start with a late simulator failed: $out"
[[ "$out" != *"port 9"* ]] || fail "the start read the last run's port: $out"
expect_working_suite "with a late simulator"
expect_stop_ends_all "with a late simulator"

status=0
out=$(PATH="$work/bin:$PATH" SIMULATOR_FAILS=1 run --simulate 2>&1) || status=$?
[[ $status -eq 1 ]] || fail "the start whose simulator failed ended with $status: $out"
[[ "$out" == *"run: unit_simulator ended as it started: cannot listen on 127.0.0.1 port 1; see $state/log/unit-simulator.log"* ]] ||
  fail "the start whose simulator failed said \"$out\""
expect_nothing_left "the start whose simulator failed"
echo "ok"
