# shellcheck shell=bash
# What the tests of scripts/run share: a checkout of the scripts whose release
# build is this build (the suite's programs are built already), a private HOME
# and runtime folder, no display and no session bus, as over ssh; stand-ins
# for the package tools; and the checks of what runs. Sourced with the source
# and binary folders as $1 $2.
set -euo pipefail
src=$1
binary=$2
# shellcheck source=scripts/run-lib/services.sh
source "$src/scripts/run-lib/services.sh"

work=$(mktemp -d)
home="$work/home"
root="$work/checkout"
state="$home/.local/state/vnl"
user_support="$home/.local/share/Varnel"
mkdir -p "$home" "$root/scripts" "$root/build" "$root/app/resources" "$root/TesselBackgrounder"
cp -r "$src"/scripts/{run,run-lib,unit} "$root/scripts/"
cp "$src/CMakePresets.json" "$root/"
cp "$src/app/resources/VNL_Built_In_Commands.xml" "$root/app/resources/"
cp "$src/TesselBackgrounder/TesselLauncher.desktop.in" "$src/TesselBackgrounder/KWinInputGrant.desktop.in" \
  "$root/TesselBackgrounder/"
ln -s "$binary" "$root/build/release"
# scripts/setup as it is, once it has noted its pid and whether it carries a
# start's mark.
cp "$src/scripts/setup" "$root/scripts/setup-itself"
cat >"$root/scripts/setup" <<SETUP
#!/usr/bin/env bash
echo "\$\$ \${VNL_RUN_START:-unmarked}" >>"$work/setup-marks"
exec "$root/scripts/setup-itself"
SETUP
chmod +x "$root/scripts/setup"

# The package tools it uses, played: every package is installed, but one
# while $work/packages-missing exists. The installation of that one notes its
# pid, whether it carries a start's mark and every signal that reaches it (a
# signal ignored on the way in included), and runs until
# $work/installer-release exists. sudo (for a test not run as root) runs
# what it is given.
packages_bin="$work/packages-bin"
mkdir -p "$packages_bin"
cat >"$packages_bin/dpkg-query" <<DPKG
#!/usr/bin/env bash
for package; do
  [[ "\$package" == -* ]] && continue
  if [[ "\$package" == python3 && -e "$work/packages-missing" ]]; then
    echo "\$package unknown ok not-installed"
  else
    echo "\$package install ok installed"
  fi
done
DPKG
cat >"$packages_bin/apt-get" <<APT
#!/usr/bin/env python3
import os, signal, sys, time
if sys.argv[1] == "update":
    sys.exit(0)
with open("$work/installer-runs", "a") as runs:
    runs.write(f"{os.getpid()} {os.environ.get('VNL_RUN_START', 'unmarked')}\\n")
def noted(number, frame):
    with open("$work/installer-signals", "a") as signals:
        signals.write(f"{signal.Signals(number).name}\\n")
for number in (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGPIPE,
               signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGTTOU, signal.SIGTTIN):
    signal.signal(number, noted)
print("the installation of python3 has begun", flush=True)
while not os.path.exists("$work/installer-release"):
    time.sleep(0.1)
os.remove("$work/packages-missing")
print("installed python3")
APT
printf '#!/bin/sh\nexec "$@"\n' >"$packages_bin/sudo"
# GNOME Shell is installed, as on any machine that has it: its tools note
# every call (the settings backend with it) in $work/gnome-calls and answer
# as a shell with no extensions enabled does.
printf '#!/bin/sh\necho "gnome-shell $*" >>"%s/gnome-calls"\necho "GNOME Shell 43.9"\n' "$work" \
  >"$packages_bin/gnome-shell"
for tool in gsettings gdbus gnome-extensions; do
  cat >"$packages_bin/$tool" <<TOOL
#!/bin/sh
echo "$tool \$* (backend \${GSETTINGS_BACKEND:-the user's})" >>"$work/gnome-calls"
case "\$1 \$3" in
  "get enabled-extensions"|"get disabled-extensions") echo "@as []" ;;
  "get disable-user-extensions") echo false ;;
esac
TOOL
done
chmod +x "$packages_bin"/*
export PATH="$packages_bin:$PATH"

export HOME="$home"
export XDG_RUNTIME_DIR="$work/runtime"
# The user's own desktop entries, one of them an installed suite's grant for
# KDE Plasma, and a setting of theirs.
mkdir -p "$home/.local/share/applications" "$home/.config"
printf '[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n' \
  >"$home/.local/share/applications/editor.desktop"
printf '[Desktop Entry]\nType=Application\nExec="%s"\n' "$user_support/midi-server" \
  >"$home/.local/share/applications/TesselMidiServerInput.desktop"
echo "theme=dark" >"$home/.config/settings"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME DISPLAY WAYLAND_DISPLAY \
      DBUS_SESSION_BUS_ADDRESS VNL_MIDI_SERVER
# The test's own processes carry this variable; what scripts/run starts does not.
export SCRIPTS_RUN_TEST=1

fail() { echo "FAIL: $*" >&2; exit 1; }

# The processes of the private HOME that are not the test's own: what the
# suite left running. One grep looks through every process: a command per
# process costs a machine busy with hundreds of them seconds a look.
suite_processes() {
  local environ pid name
  while IFS= read -r environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    { read -r name <"/proc/$pid/comm"; } 2>/dev/null || continue
    echo "$pid $name"
  done < <(grep -lzxF "HOME=$home" /proc/[0-9]*/environ 2>/dev/null |
           xargs -r grep -Lz '^SCRIPTS_RUN_TEST=' 2>/dev/null)
  return 0
}

# The processes of the private HOME that run the given program.
running_program() {  # PATH
  local dir exe
  while IFS=$'\t' read -r dir exe; do
    [[ "$exe" == "$1" ]] && grep -qzxF "HOME=$home" "$dir/environ" 2>/dev/null && echo "${dir#/proc/}"
  done < <(find /proc -mindepth 2 -maxdepth 2 -name exe -printf '%h\t%l\n' 2>/dev/null)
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
# typed or the terminal closed. What the terminal showed is in $work/NAME.out.
# With READER, the output goes through a pipe to that command, as in
# "scripts/run --simulate 2>&1 | tee run.log", and the start's exit status
# is in $work/NAME.status.
on_terminal() {  # NAME TEXT ctrl-c|close SECONDS [READER]
  local command=("$root/scripts/run" --simulate)
  if (($# > 4)); then
    # shellcheck disable=SC2016  # expanded by the shell on the terminal
    command=(bash -c '{ "$1" --simulate; echo $? >"$2"; } 2>&1 | '"$5" bash "$root/scripts/run" "$work/$1.status")
  fi
  timeout 700 env -u SCRIPTS_RUN_TEST python3 "$src/tests/scripts/on_terminal.py" "$work/$1.out" "$2" "$3" "$4" \
    -- "${command[@]}"
}

# Waits up to a minute for a file; without it, fails with what the log says.
wait_for_file() {  # PATH WHAT LOG
  for _ in $(seq 600); do
    [[ -e "$1" ]] && return 0
    sleep 0.1
  done
  fail "$2: $(cat "$3" 2>/dev/null)"
}

# Waits up to a minute for a start to hold the lock; without it, fails with
# its output.
wait_for_lock_of_a_start() {  # WHAT LOG
  for _ in $(seq 600); do
    grep -q " start " "$state/run.lock" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$1 never held the lock: $(cat "$2" 2>/dev/null)"
}

# Waits up to a minute for a line in a log; without it, fails with the log.
wait_for_line() {  # LOG TEXT WHAT
  for _ in $(seq 600); do
    grep -qF "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$3: \"$(cat "$1" 2>/dev/null)\""
}

# The suite runs whole and answers: the unit's switches reach the driver,
# which lights them.
expect_working_suite() {  # WHAT
  local out program
  out=$(run --status) || fail "$1: --status ended with $? ($out)"
  for program in $(services always simulated); do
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

# The user's own data and configuration folders: every folder, and every
# file with its content. A folder's times are left out: a file added and
# taken away again changes them.
user_folders() {
  (cd "$home" && { find .local/share .config -type d -printf 'folder %p\n'
                   find .local/share .config -type f -exec md5sum {} +; } 2>/dev/null | sort) || true
}
remember_user_folders() { user_folders >"$work/user-folders"; }

# A simulation, however it ended, leaves the user's folders as they were and
# changed nothing of GNOME's settings or extensions.
expect_user_folders_kept() {  # WHAT
  local changed
  changed=$(diff "$work/user-folders" <(user_folders)) || fail "$1: the user's folders changed: $changed"
  changed=$(grep -E "^gsettings (set|reset) .*backend the user's|^gnome-extensions (enable|disable|install|uninstall)|(Enable|Disable|Uninstall|InstallRemote)Extension" \
              "$work/gnome-calls" 2>/dev/null) && fail "$1: GNOME's settings were changed: $changed"
  return 0
}

# While a simulation runs, KWin finds its grant entries in the user's
# applications folder, naming the simulated suite's programs.
expect_simulation_grants() {  # WHAT
  local program entry
  for program in midi-server:MidiServer TesselBackground:Background; do
    entry="$home/.local/share/applications/TesselSimulation${program#*:}Input.desktop"
    grep -qxF "Exec=\"$state/simulate/data/Varnel/${program%%:*}\"" "$entry" 2>/dev/null ||
      fail "$1: no grant for the simulated ${program%%:*} in $entry: $(cat "$entry" 2>&1)"
  done
}

# A run that has ended leaves no record of itself in the lock file.
expect_empty_lock() {  # WHAT
  [[ ! -s "$state/run.lock" ]] || fail "$1: run.lock still says \"$(<"$state/run.lock")\""
}

# The package check and installation are not the start's own: they never
# carry its mark.
expect_unmarked_setup() {
  [[ "$(cut -d' ' -f2 "$work/setup-marks" | sort -u)" == unmarked ]] ||
    fail "scripts/setup ran with a start's mark: $(tr '\n' ' ' <"$work/setup-marks")"
  [[ ! -e "$work/installer-runs" || "$(cut -d' ' -f2 "$work/installer-runs" | sort -u)" == unmarked ]] ||
    fail "the package installation ran with a start's mark: $(tr '\n' ' ' <"$work/installer-runs")"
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
build TesselEthernetMIDIDriver midi-server TesselBackground TesselLauncher TesselQV unit_simulator install-shell-extension: phony slow_step
NINJA
use_slow_build() { ln -sfn "$slow_build" "$root/build/release"; }
use_this_build() { ln -sfn "$binary" "$root/build/release"; }

# setsid is how scripts/run starts the suite's programs; this one, first on
# PATH, plays what the machine does meanwhile: a simulator that is slow to
# start (SIMULATOR_DELAY seconds, which it says on the start's terminal) or
# fails (SIMULATOR_FAILS), another program
# that starts a MIDI server of its own just before the start's (OTHER_SERVER,
# the program to start, once), and the user's login item that runs late in
# the start, once the agent is up, just before TesselQV (LOGIN_ITEM, the
# launcher to run, once; what it says goes to $work/login-item.log).
mkdir -p "$work/bin"
cat >"$work/bin/setsid" <<SETSID
#!/usr/bin/env bash
# What the user's session starts runs with the user's environment.
as_the_user=(env -u VNL_RUN_START -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME
             -u XDG_DATA_DIRS VNL_LOG_TO_STDERR=1)
if [[ "\$1" == */unit_simulator ]]; then
  [[ -z "\${SIMULATOR_FAILS:-}" ]] || { echo "cannot listen on 127.0.0.1 port 1" >&2; exit 1; }
  # Said on the start's terminal, where it has one: the moment a test acts on.
  { echo "(the simulator starts in \${SIMULATOR_DELAY:-0} s)" >/dev/tty; } 2>/dev/null || true
  sleep "\${SIMULATOR_DELAY:-0}"
fi
if [[ "\$1" == */midi-server && -n "\${OTHER_SERVER:-}" && ! -e "$work/other-server.log" ]]; then
  "\${as_the_user[@]}" /usr/bin/setsid "\$OTHER_SERVER" </dev/null >"$work/other-server.log" 2>&1 &
  for _ in \$(seq 300); do
    grep -q "serving with" "$work/other-server.log" && break
    sleep 0.1
  done
fi
if [[ "\$1" == */TesselQV && -n "\${LOGIN_ITEM:-}" && ! -e "$work/login-item.log" ]]; then
  "\${as_the_user[@]}" "\$LOGIN_ITEM" </dev/null >"$work/login-item.log" 2>&1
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
  remember_user_folders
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

remember_user_folders
