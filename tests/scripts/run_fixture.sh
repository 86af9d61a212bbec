# shellcheck shell=bash
# What the tests of scripts/run share: a checkout of the scripts whose release
# build is this build (the suite's programs are built already), a private HOME
# and runtime folder, no display and no session bus, as over ssh; and the
# checks of what runs. Sourced with the source and binary folders as $1 $2.
set -euo pipefail
src=$1
binary=$2

work=$(mktemp -d)
home="$work/home"
root="$work/checkout"
state="$home/.local/state/vnl"
user_support="$home/.local/share/Varnel"
mkdir -p "$home" "$root/scripts" "$root/build" "$root/app/resources" "$root/TesselBackgrounder"
cp -r "$src"/scripts/{run,run-lib,unit} "$root/scripts/"
cp "$src/CMakePresets.json" "$root/"
cp "$src/app/resources/VNL_Built_In_Commands.xml" "$root/app/resources/"
cp "$src/TesselBackgrounder/TesselLauncher.desktop.in" "$root/TesselBackgrounder/"
ln -s "$binary" "$root/build/release"
# scripts/setup as it is, once it has noted its pid and whether it carries a
# start's mark; with SETUP_SECONDS, a package installation that long instead.
cat >"$root/scripts/setup" <<SETUP
#!/usr/bin/env bash
echo "\$\$ \${VNL_RUN_START:-unmarked}" >>"$work/setup-marks"
[[ -z "\${SETUP_SECONDS:-}" ]] || exec sleep "\$SETUP_SECONDS"
exec "$src/scripts/setup"
SETUP
chmod +x "$root/scripts/setup"

export HOME="$home"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME DISPLAY WAYLAND_DISPLAY \
      DBUS_SESSION_BUS_ADDRESS VNL_MIDI_SERVER
# The test's own processes carry this variable; what scripts/run starts does not.
export SCRIPTS_RUN_TEST=1

fail() { echo "FAIL: $*" >&2; exit 1; }

# The processes of the private HOME that are not the test's own: what the
# suite left running.
suite_processes() {
  local process
  for process in /proc/[0-9]*; do
    grep -qz "^HOME=$home\$" "$process/environ" 2>/dev/null || continue
    grep -qz '^SCRIPTS_RUN_TEST=' "$process/environ" 2>/dev/null && continue
    echo "${process#/proc/} $(cat "$process/comm" 2>/dev/null)"
  done
}

# The processes of the private HOME that run the given program.
running_program() {  # PATH
  local process
  for process in /proc/[0-9]*; do
    [[ "$(readlink "$process/exe" 2>/dev/null)" == "$1" ]] || continue
    grep -qz "^HOME=$home\$" "$process/environ" 2>/dev/null && echo "${process#/proc/}"
  done
  return 0
}

cleanup() {
  local pid _
  timeout 60 env -u SCRIPTS_RUN_TEST "$root/scripts/run" --stop >/dev/null 2>&1 || true
  while read -r pid _; do kill -KILL "$pid" 2>/dev/null || true; done < <(suite_processes)
  for pid in $(running_program "$user_support/TesselBackground") \
             $(running_program "$user_support/midi-server") $(running_program "$binary/app/TesselQV"); do
    kill -KILL "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# scripts/run as the user runs it; a start of the suite takes a while on a busy machine.
run() { timeout 600 env -u SCRIPTS_RUN_TEST "$root/scripts/run" "$@"; }
unit() { timeout 60 "$root/scripts/unit" "$@"; }

# A start in the background: its output in $work/NAME.out.
start() { run --simulate >"$work/$1.out" 2>&1 & }

# scripts/run on a terminal of its own: SECONDS after it says TEXT, Ctrl-C is
# typed or the terminal closed. Its output is in $work/NAME.out.
on_terminal() {  # NAME TEXT ctrl-c|close SECONDS
  timeout 700 env -u SCRIPTS_RUN_TEST python3 "$src/tests/scripts/on_terminal.py" "$work/$1.out" "$2" "$3" "$4" \
    -- "$root/scripts/run" --simulate
}

# Waits up to a minute for a file; without it, fails with what the log says.
wait_for_file() {  # PATH WHAT LOG
  for _ in $(seq 600); do
    [[ -e "$1" ]] && return 0
    sleep 0.1
  done
  fail "$2: $(cat "$3" 2>/dev/null)"
}

# The suite runs whole and answers: the unit's switches reach the driver,
# which lights them.
expect_working_suite() {  # WHAT
  local out program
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

# A run that has ended leaves no record of itself in the lock file.
expect_empty_lock() {  # WHAT
  [[ ! -s "$state/run.lock" ]] || fail "$1: run.lock still says \"$(<"$state/run.lock")\""
}

# The package installation is not the start's own: it never carries its mark.
expect_unmarked_setup() {
  [[ "$(cut -d' ' -f2 "$work/setup-marks" | sort -u)" == unmarked ]] ||
    fail "scripts/setup ran with a start's mark: $(tr '\n' ' ' <"$work/setup-marks")"
}

expect_stop_ends_all() {  # WHAT
  local out
  out=$(run --stop) || fail "$1: --stop ended with $?"
  [[ "$out" == *"run: stopped" ]] || fail "$1: --stop said \"$out\""
  expect_nothing_left "$1: --stop"
  out=$(run --stop) || fail "$1: a second --stop ended with $?"
  [[ "$out" == "run: nothing was running" ]] || fail "$1: a second --stop said \"$out\""
}

# A build that is in progress for as long as it is let run: one step that
# sleeps, in place of the release build.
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
use_slow_build() { ln -sfn "$slow_build" "$root/build/release"; }
use_this_build() { ln -sfn "$binary" "$root/build/release"; }

# setsid is how scripts/run starts the suite's programs; this one, first on
# PATH, plays what the machine does meanwhile: a simulator that is slow to
# start (SIMULATOR_DELAY seconds) or fails (SIMULATOR_FAILS), and another
# program that starts a MIDI server of its own just before the start's
# (OTHER_SERVER, the program to start, once).
mkdir -p "$work/bin"
cat >"$work/bin/setsid" <<SETSID
#!/usr/bin/env bash
if [[ "\$1" == */unit_simulator ]]; then
  [[ -z "\${SIMULATOR_FAILS:-}" ]] || { echo "cannot listen on 127.0.0.1 port 1" >&2; exit 1; }
  sleep "\${SIMULATOR_DELAY:-0}"
fi
if [[ "\$1" == */midi-server && -n "\${OTHER_SERVER:-}" && ! -e "$work/other-server.log" ]]; then
  env -u VNL_RUN_START -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME \\
    -u XDG_DATA_DIRS VNL_LOG_TO_STDERR=1 /usr/bin/setsid "\$OTHER_SERVER" </dev/null >"$work/other-server.log" 2>&1 &
  for _ in \$(seq 300); do
    grep -q "serving with" "$work/other-server.log" && break
    sleep 0.1
  done
fi
exec /usr/bin/setsid "\$@"
SETSID
chmod +x "$work/bin/setsid"
with_stand_ins() { PATH="$work/bin:$PATH" "$@"; }

# The user's own suite as the login item runs it: the agent, its launcher and
# the MIDI server beside them in the user's support folder.
install_user_suite() {
  mkdir -p "$user_support"
  cp "$binary/TesselBackgrounder/TesselBackground" "$binary/TesselBackgrounder/TesselLauncher" \
     "$binary/platform/midi/server/midi-server" "$user_support/"
}

# The user's agent runs, and the MIDI server it starts, within 30 s.
user_suite_runs() {
  for _ in $(seq 300); do
    [[ -n "$(running_program "$user_support/TesselBackground")" &&
       -n "$(running_program "$user_support/midi-server")" ]] && return 0
    sleep 0.1
  done
  return 1
}
