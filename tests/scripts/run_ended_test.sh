#!/usr/bin/env bash
# Every way a user ends a start of scripts/run ends it within seconds, with one
# line that says it was ended (not that a step failed) and what it stopped,
# and leaves nothing of it running and no record of it in the lock file:
# Ctrl-C typed on its terminal during the build and while it starts the
# services, also with its output piped to tee, head or grep (which the same
# Ctrl-C ends, or head its own end), SIGTERM during the build, and its
# terminal closed while it starts the services. A package installation that
# scripts/setup has begun goes on to its end whatever ends the start, no
# signal reaches it, and the next start waits for it; one that fails ends the
# start with its status and a line saying so. The build in progress
# is a stand-in of one step that sleeps, the installation a stand-in that
# notes every signal it receives.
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
  expect_user_folders_kept "$1"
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

# Ctrl-C while the services start: once the simulator, slow to start, is
# on its way.
simulator_starts="(the simulator starts in 10 s)"
use_this_build
status=0
SIMULATOR_DELAY=10 with_stand_ins on_terminal ctrl-c-services "$simulator_starts" ctrl-c 0 || status=$?
expect_ended ctrl-c-services "$status" 130 "run: the start was ended (Ctrl-C) while starting unit_simulator; stopping "
expect_ended_in_seconds ctrl-c-services

# The terminal closes while the services start: nothing can be said any more,
# and nothing is left.
status=0
SIMULATOR_DELAY=10 with_stand_ins on_terminal closed-services "$simulator_starts" close 0 || status=$?
[[ $status -eq 129 ]] || fail "a closed terminal: the start ended with $status"
expect_ended_in_seconds closed-services
expect_nothing_left "a closed terminal"
expect_empty_lock "a closed terminal"
expect_user_folders_kept "a closed terminal"

# The output piped to a reader that the terminal's Ctrl-C ends as well: the
# start's last line, which the reader no longer takes, is shown on the
# terminal. head -n 4 has ended on its own before the Ctrl-C during the build
# (the start says four lines before it builds, and nothing more until a step
# ends or ten seconds pass); while the services start, the start meets its
# end first and ends on it.
for reader in "tee $work/tee.log" "head -n 4" "grep run:"; do
  name=${reader%% *}
  use_slow_build
  on_terminal "$name-build" "run: building the suite" ctrl-c 1 "$reader" || true
  expect_ended "$name-build" "$(<"$work/$name-build.status")" 130 \
    "run: the start was ended (Ctrl-C) during the build; stopping "
  expect_ended_in_seconds "$name-build"

  use_this_build
  if [[ $name == head ]]; then
    on_terminal head-services "run: the start was ended" ctrl-c 0 "$reader" || true
    expect_ended head-services "$(<"$work/head-services.status")" 141 "run: the start was ended (its output was closed) "
  else
    SIMULATOR_DELAY=10 with_stand_ins on_terminal "$name-services" "$simulator_starts" ctrl-c 0 \
      "$reader" || true
    expect_ended "$name-services" "$(<"$work/$name-services.status")" 130 \
      "run: the start was ended (Ctrl-C) while starting unit_simulator; stopping "
    expect_ended_in_seconds "$name-services"
  fi
done
[[ "$(<"$work/tee.log")" == *"run: installed the login item"* ]] || fail "tee did not get the start's output"

# A package installation that scripts/setup has begun, whatever ends the start.
use_slow_build
installations=0
installation_begins() {  # LOG
  for _ in $(seq 600); do
    [[ -e "$work/installer-runs" ]] && (($(wc -l <"$work/installer-runs") > installations)) && break
    sleep 0.1
  done
  installations=$((installations + 1))
  (($(wc -l <"$work/installer-runs") == installations)) ||
    fail "the package installation did not begin: $(cat "$1")"
  installer=$(tail -n 1 "$work/installer-runs" | cut -d' ' -f1)
}
# The start said that the installation goes on (unless its terminal was
# closed), which it does, no signal having reached it.
expect_installation_untouched() {  # WHAT
  local out
  out=$(tr -d '\r' <"$work/$1.out")
  [[ $1 == *close || "$out" == *"the package installation scripts/setup began (pid "*") goes on to its end"* ]] ||
    fail "$1: the start did not say that the package installation goes on: \"$out\""
  kill -0 "$installer" 2>/dev/null || fail "$1: the package installation ended with the start"
  [[ ! -s "$work/installer-signals" ]] || fail "$1: the package installation got $(tr '\n' ' ' <"$work/installer-signals")"
}
# Once it has ended by itself, nothing is left.
release_installation() {  # WHAT
  touch "$work/installer-release"
  for _ in $(seq 300); do kill -0 "$installer" 2>/dev/null || break; sleep 0.1; done
  rm -f "$work/installer-release"
  [[ ! -s "$work/installer-signals" ]] || fail "$1: the package installation got $(tr '\n' ' ' <"$work/installer-signals")"
  expect_nothing_left "$1"
  expect_empty_lock "$1"
}

for ending in ctrl-c close; do
  touch "$work/packages-missing"
  status=0
  on_terminal "installing-$ending" "the installation of python3 has begun" "$ending" 1 || status=$?
  [[ ($ending == ctrl-c && $status -eq 130) || ($ending == close && $status -eq 129) ]] ||
    fail "$ending during the installation: the start ended with $status: $(<"$work/installing-$ending.out")"
  installation_begins "$work/installing-$ending.out"
  expect_installation_untouched "installing-$ending"
  release_installation "installing-$ending"
done

# timeout (its SIGTERM goes to its whole process group), SIGTERM to the
# script alone, and scripts/run --stop.
for ending in timeout kill stop; do
  touch "$work/packages-missing"
  timeout 600 env -u SCRIPTS_RUN_TEST "$root/scripts/run" --simulate >"$work/installing-$ending.out" 2>&1 &
  job=$!
  installation_begins "$work/installing-$ending.out"
  case $ending in
    timeout) kill -TERM "$job" ;;
    kill) read -r pid _ <"$state/run.lock"; kill -TERM "$pid" ;;
    stop) out=$(run --stop) || fail "--stop during the installation ended with $?"
          [[ "$out" == "run: ending the start under way (pid "*"run: stopped" ]] ||
            fail "--stop during the package installation said \"$out\"" ;;
  esac
  status=0
  wait "$job" || status=$?
  [[ $status -eq 143 ]] ||
    fail "$ending during the installation: the start ended with $status: $(<"$work/installing-$ending.out")"
  expect_installation_untouched "installing-$ending"
  # The one that --stop left going is waited for by the next start.
  [[ $ending == stop ]] || release_installation "installing-$ending"
done

start waits
for _ in $(seq 600); do
  grep -q "setup: waiting for the package installation begun earlier (pid " "$work/waits.out" && break
  sleep 0.1
done
grep -q "setup: waiting for the package installation begun earlier (pid " "$work/waits.out" ||
  fail "the next start did not wait for the installation: $(<"$work/waits.out")"
[[ "$(<"$work/waits.out")" != *"run: building"* ]] || fail "the next start went on before the installation ended"
touch "$work/installer-release"
for _ in $(seq 600); do
  grep -q ' ninja$' <<<"$(suite_processes)" && break
  sleep 0.1
done
grep -q ' ninja$' <<<"$(suite_processes)" || fail "the start did not go on once the installation ended: $(<"$work/waits.out")"
[[ ! -s "$work/installer-signals" ]] || fail "the package installation got $(tr '\n' ' ' <"$work/installer-signals")"
read -r pid _ <"$state/run.lock"
kill -TERM "$pid"
wait %% || true
rm -f "$work/installer-release"
expect_nothing_left "the start that waited for the installation"

# A package installation that fails ends the start with its status, apt's
# error and a line that says the start stopped and where the installation's
# output is.
touch "$work/packages-missing"
mv "$packages_bin/apt-get" "$work/apt-get"
cat >"$packages_bin/apt-get" <<'APT'
#!/bin/sh
[ "$1" = update ] && exit 0
echo "E: Unable to locate package python3"
exit 100
APT
chmod +x "$packages_bin/apt-get"
status=0
run --simulate >"$work/failed-installation.out" 2>&1 || status=$?
out=$(<"$work/failed-installation.out")
[[ $status -eq 100 && "$out" == *"E: Unable to locate package python3"* &&
   "$(tail -n 1 <<<"$out")" == "run: the start stopped: scripts/setup could not install the packages (status 100); the installation's output is in $state/packages/installation.log" ]] ||
  fail "a failed installation: the start ended with $status: \"$out\""
expect_nothing_left "a failed installation"
expect_empty_lock "a failed installation"
mv -f "$work/apt-get" "$packages_bin/apt-get"
rm -f "$work/packages-missing"
expect_unmarked_setup
echo "ok"
