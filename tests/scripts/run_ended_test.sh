#!/usr/bin/env bash
# Every way a user ends a start of scripts/run ends it within seconds, with one
# line that says it was ended (not that a step failed) and what it stopped,
# and leaves nothing of it running and no record of it in the lock file:
# Ctrl-C typed on its terminal during the build and while it starts the
# services, SIGTERM during the build, and its terminal closed while it starts
# the services. The build in progress is a stand-in of one step that sleeps.
#
# usage: run_ended_test.sh SOURCE_DIR BINARY_DIR
# shellcheck source=tests/scripts/run_fixture.sh
source "$(dirname "$0")/run_fixture.sh"

# Within seconds means here: what stopping takes on a loaded machine, and
# not the 600 s that the build's step would sleep.
few_seconds=20

expect_ended() {  # WHAT STATUS EXPECTED-STATUS SAYING
  local out
  out=$(tr -d '\r' <"$work/$1.out")
  [[ $2 -eq $3 ]] || fail "$1: the start ended with $2, not $3: \"$out\""
  [[ "$out" == *"$4"* ]] || fail "$1: the start did not say \"$4\": \"$out\""
  [[ $(grep -c "run: the start was ended" <<<"$out") -eq 1 ]] || fail "$1: not one line says it was ended: \"$out\""
  [[ "$out" != *"failed"* ]] || fail "$1: the start reported a failure: \"$out\""
  expect_nothing_left "$1"
  expect_empty_lock "$1"
}

expect_ended_in_seconds() {  # WHAT
  local seconds
  seconds=$(sed -n 's/^on_terminal: ended \([0-9]*\)\..* s after the action/\1/p' "$work/$1.out")
  [[ -n "$seconds" ]] && ((seconds < few_seconds)) ||
    fail "$1: the start did not end within $few_seconds s: \"$(<"$work/$1.out")\""
}

# Ctrl-C during the build.
use_slow_build
status=0
on_terminal ctrl-c-build "run: building the suite" ctrl-c 1 || status=$?
expect_ended ctrl-c-build "$status" 130 "run: the start was ended (Ctrl-C) during the build; stopping "
grep -q "ninja (pid " "$work/ctrl-c-build.out" || fail "Ctrl-C during the build: the build is not named"
expect_ended_in_seconds ctrl-c-build

# SIGTERM during the build, sent to a start without a terminal.
start term-build
job=$!
for _ in $(seq 600); do
  grep -q ' ninja$' <<<"$(suite_processes)" && break
  sleep 0.1
done
read -r pid _ <"$state/run.lock"
kill -TERM "$pid"
began=$SECONDS
while kill -0 "$job" 2>/dev/null; do
  ((SECONDS - began < few_seconds)) || fail "SIGTERM during the build: the start had not ended $few_seconds s later"
  sleep 0.1
done
status=0
wait "$job" || status=$?
expect_ended term-build "$status" 143 "run: the start was ended (SIGTERM) during the build; stopping "

# Ctrl-C while the services start (the simulator is slow to start).
use_this_build
status=0
SIMULATOR_DELAY=10 with_stand_ins on_terminal ctrl-c-services "run: installed the login item" ctrl-c 1 || status=$?
expect_ended ctrl-c-services "$status" 130 "run: the start was ended (Ctrl-C) while starting unit_simulator; stopping "
expect_ended_in_seconds ctrl-c-services

# --stop while scripts/setup installs packages: the start ends at once, and
# the installation, which is not the start's own, goes on to its end.
setups=$(wc -l <"$work/setup-marks")
SETUP_SECONDS=60 start stop-setup
job=$!
for _ in $(seq 600); do
  (($(wc -l <"$work/setup-marks") > setups)) && break
  sleep 0.1
done
read -r setup_pid _ < <(tail -n 1 "$work/setup-marks")
out=$(run --stop) || fail "--stop during the package installation ended with $?"
[[ "$out" == "run: ending the start under way (pid "*"run: stopped" ]] ||
  fail "--stop during the package installation said \"$out\""
status=0
wait "$job" || status=$?
[[ $status -eq 143 && "$(<"$work/stop-setup.out")" == *"run: the start was ended (SIGTERM) while scripts/setup checked the packages; nothing of it was running; scripts/setup (pid $setup_pid) goes on to its end"* ]] ||
  fail "--stop during the package installation: the start ended with $status and said \"$(<"$work/stop-setup.out")\""
kill -0 "$setup_pid" 2>/dev/null || fail "--stop ended the package installation"
expect_unmarked_setup
kill "$setup_pid"
expect_nothing_left "--stop during the package installation"

# The terminal closes while the services start: nothing can be said any more,
# and nothing is left.
status=0
SIMULATOR_DELAY=10 with_stand_ins on_terminal closed-services "run: installed the login item" close 1 || status=$?
[[ $status -eq 129 ]] || fail "a closed terminal: the start ended with $status"
expect_ended_in_seconds closed-services
expect_nothing_left "a closed terminal"
expect_empty_lock "a closed terminal"
echo "ok"
