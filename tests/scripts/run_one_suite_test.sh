#!/usr/bin/env bash
# scripts/run starts one suite at a time: two starts at once and two starts
# 2 s apart leave one working simulated suite that scripts/run --stop ends
# whole, a start while the suite runs changes nothing, and a stop while a start
# is under way ends the start and everything it started. A start killed with
# SIGKILL during its build or while it starts the services leaves nothing that
# blocks the next start or stop: either ends what it left within seconds, and
# counts what it ended as ended before the system has reaped it (the test runs
# under a reaper that reaps nothing until it ends). The user's own suite is
# never left stopped: a simulation refuses at once while the user's TesselQV
# runs, and one that fails gives back the agent it paused. A simulator that
# starts late is waited for, one that ends at once is reported in one line, and
# a MIDI server another program starts just before the start's own makes way.
# A login item that runs late in a simulation's start, and finds the
# simulation's agent, gets the user's agent back at --stop.
#
# usage: seldom_reaped.py bash run_one_suite_test.sh SOURCE_DIR BINARY_DIR
# shellcheck source=tests/scripts/run_fixture.sh
source "$(dirname "$0")/run_fixture.sh"

expect_refused() {  # WHAT STATUS OUTPUT
  [[ $2 -eq 1 ]] || fail "$1: the refused start ended with $2 ($3)"
  [[ "$3" != *$'\n'* ]] || fail "$1: the refusal is more than one line: \"$3\""
  [[ "$3" == *"is starting the suite; scripts/run --stop ends it" ||
     "$3" == *"already runs ("*"); scripts/run --stop stops it" ]] ||
    fail "$1: the refused start said \"$3\""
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
expect_simulation_grants "after two starts at once"

# A start while the suite runs.
before=$(run --status)
status=0
out=$(run --simulate 2>&1) || status=$?
expect_refused "a start while the suite runs" "$status" "$out"
[[ "$out" == *"already runs ("* ]] || fail "a start while the suite runs said \"$out\""
[[ "$(run --status)" == "$before" ]] || fail "the refused start changed what runs"
expect_empty_lock "a start while the suite runs"
expect_stop_ends_all "after two starts at once"
expect_user_folders_kept "after two starts at once"

# Two starts 2 s apart: the second 2 s after the first holds the lock.
start first
wait_for_lock_of_a_start "the first of two starts 2 s apart" "$work/first.out"
sleep 2
status=0
out=$(run --simulate 2>&1) || status=$?
expect_refused "a start 2 s after another" "$status" "$out"
wait %1 || fail "the first of two starts 2 s apart failed: $(<"$work/first.out")"
expect_working_suite "after two starts 2 s apart"
expect_stop_ends_all "after two starts 2 s apart"
expect_user_folders_kept "after two starts 2 s apart"

# A stop while a start is under way ends the start with what it started so far.
start first
wait_for_file "$state/unit_simulator.pid" "the start recorded no simulator" "$work/first.out"
out=$(run --stop) || fail "--stop during a start ended with $?"
[[ "$out" == *"run: ending the start under way (pid "*"run: stopped" ]] ||
  fail "--stop during a start said \"$out\""
status=0
wait %1 || status=$?
[[ $status -eq 143 ]] || fail "the start that --stop ended ended with $status"
[[ "$(<"$work/first.out")" == *"run: the start was ended (SIGTERM) while starting "*"; stopping "*"(pid "* ]] ||
  fail "the start that --stop ended said \"$(<"$work/first.out")\""
expect_nothing_left "--stop during a start"
expect_user_folders_kept "--stop during a start"
out=$(run --stop) || fail "a second --stop ended with $?"
[[ "$out" == "run: nothing was running" ]] || fail "a second --stop said \"$out\""

# A start killed during its build: the build (here one step that sleeps) goes
# on without it, until the next start or stop ends it.
kill_start_during_build() {  # WHAT
  local pid _
  use_slow_build
  start killed
  for _ in $(seq 600); do
    grep -q ' ninja$' <<<"$(suite_processes)" && break
    sleep 0.1
  done
  grep -q ' ninja$' <<<"$(suite_processes)" || fail "$1: the build did not start: $(<"$work/killed.out")"
  read -r pid _ <"$state/run.lock"
  kill -KILL "$pid"
  wait %1 || true
  use_this_build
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
expect_user_folders_kept "after taking over from a killed start"

kill_start_during_build "a killed start, then a stop"
began=$SECONDS
out=$(run --stop) || fail "the stop after a killed start ended with $?"
[[ "$out" == "run: ending what a scripts/run that was killed left running (pid $killed_pid); ended "*"ninja (pid "*"run: stopped" ]] ||
  fail "the stop after a killed start said \"$out\""
((SECONDS - began < few_seconds)) || fail "the stop after a killed start took $((SECONDS - began)) s"
expect_nothing_left "the stop after a killed start"
expect_user_folders_kept "the stop after a killed start"

# A start killed while it starts the services, and a start right after it:
# the programs it ends are not reaped yet, and count as ended.
start killed
wait_for_file "$state/midi-server.pid" "the start recorded no midi-server" "$work/killed.out"
read -r killed_pid _ <"$state/run.lock"
kill -KILL "$killed_pid"
wait %1 || true
out=$(run --simulate 2>&1) || fail "the start right after one killed while starting the services failed: $out"
[[ "$out" == *"run: taking over from a scripts/run that was killed (pid $killed_pid); ended "*"midi-server (pid "* ]] ||
  fail "the start right after one killed while starting the services said \"$out\""
expect_working_suite "after a start killed while starting the services"
expect_stop_ends_all "after a start killed while starting the services"
expect_user_folders_kept "after a start killed while starting the services"

# The user's own TesselQV runs, with the agent and MIDI server of their login
# item: a simulation says so in one line before it stops anything.
install_user_suite
"$user_support/TesselLauncher" >/dev/null 2>&1
user_suite_runs || fail "the user's own agent and MIDI server did not start"
user_agent_pid=$(running_program "$user_support/TesselBackground")
QT_QPA_PLATFORM=offscreen setsid "$binary/app/TesselQV" >"$work/user-tesselqv.log" 2>&1 &
user_app_pid=$!
wait_for_file "$XDG_RUNTIME_DIR/vnl/TesselQV" "the user's own TesselQV did not start" "$work/user-tesselqv.log"
status=0
out=$(run --simulate 2>&1) || status=$?
[[ $status -eq 1 && "$out" == "run: your TesselQV (pid $user_app_pid) runs; quit it, then start again"* &&
   "$out" != *$'\n'* ]] || fail "a simulation beside the user's TesselQV ended with $status and said \"$out\""
[[ "$(running_program "$user_support/TesselBackground")" == "$user_agent_pid" ]] ||
  fail "the refused simulation stopped the user's agent"
expect_empty_lock "a simulation refused beside the user's TesselQV"
kill "$user_app_pid"
wait "$user_app_pid" || true

# A simulation that fails after it paused the user's agent and MIDI server
# starts that agent again, which starts its server.
status=0
out=$(SIMULATOR_FAILS=1 with_stand_ins run --simulate 2>&1) || status=$?
[[ $status -eq 1 ]] || fail "the start whose simulator failed ended with $status: $out"
[[ "$out" == *"run: pausing your TesselBackground (pid $user_agent_pid)"* &&
   "$out" == *"run: unit_simulator ended as it started: cannot listen on 127.0.0.1 port 1; see $state/log/unit-simulator.log"* &&
   "$out" == *"run: the start failed while starting unit_simulator; stopping "* &&
   "$out" == *"run: started your own TesselBackground again through $user_support/TesselLauncher"* ]] ||
  fail "the start whose simulator failed said \"$out\""
user_suite_runs || fail "the failed simulation left the user's agent and MIDI server stopped"

# The user's agent is paused again by the next simulation. As it starts, a
# simulator is slower than the script's first look at its log (the last run's
# log still there: the start waits for the port it listens on now), and
# another program starts the user's MIDI server just before the simulation's
# own starts: that one makes way as well.
mkdir -p "$state/log"
echo "unit simulator listening on 127.0.0.1 port 9" >"$state/log/unit-simulator.log"
out=$(SIMULATOR_DELAY=3 OTHER_SERVER="$user_support/midi-server" with_stand_ins run --simulate 2>&1) ||
  fail "the start with a late simulator and another program's MIDI server failed: $out"
[[ "$out" != *"port 9"* ]] || fail "the start read the last run's port: $out"
other_server=$(sed -n 's/.*midi-server\[\([0-9]*\)\]: .*serving with.*/\1/p' "$work/other-server.log")
[[ -n "$other_server" && "$out" == *"run: stopping your midi-server (pid $other_server) while the simulation runs"* ]] ||
  fail "the MIDI server another program started (pid $other_server) did not make way: $out"
expect_working_suite "with a late simulator and another program's MIDI server"

# --stop ends the simulation and starts the user's own agent again, which
# starts its server; the test then ends those.
expect_stop_gives_back_the_user_suite() {  # WHAT
  out=$(run --stop) || fail "$1: --stop ended with $?"
  [[ "$out" == *"run: started your own TesselBackground again through $user_support/TesselLauncher"*"run: stopped" ]] ||
    fail "$1: --stop said \"$out\""
  user_suite_runs || fail "$1: --stop did not give back the user's agent and MIDI server"
  for pid in $(running_program "$user_support/TesselBackground") $(running_program "$user_support/midi-server"); do
    kill "$pid"
  done
  expect_nothing_left "$1, then --stop"
}
expect_stop_gives_back_the_user_suite "a start that met another program's MIDI server"

# The user's login item runs late in a simulation's start (its agent is up by
# then; the same as once the simulation runs), while nothing of the user's
# runs. It finds the simulation's agent, another copy than its own, and
# starts nothing; --stop then starts the user's agent, which starts its
# server, as the login would have.
out=$(LOGIN_ITEM="$user_support/TesselLauncher" with_stand_ins run --simulate 2>&1) ||
  fail "the start during which the login item ran failed: $out"
# The start goes on beside the login item: its outcome is its last line.
wait_for_line "$work/login-item.log" "VNL Launcher version " "the login item late in the start did not end"
[[ "$(<"$work/login-item.log")" == *"already runs for this user, another copy than $user_support/TesselBackground"* ]] ||
  fail "the login item late in the start said \"$(<"$work/login-item.log")\""
[[ -z "$(running_program "$user_support/TesselBackground")" ]] || fail "the user's agent runs beside the simulation"
expect_stop_gives_back_the_user_suite "the login item late in the start"
expect_unmarked_setup
echo "ok"
