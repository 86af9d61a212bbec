# shellcheck shell=bash disable=SC2034,SC2154
# Builds what the suite runs with the release preset, the build's messages in
# build.log and its progress on the terminal. Sourced by the start, with
# root, run_dir, logs_dir, run_lib and live set; each long step runs in the
# background and is waited for (wait_step, start.sh), so that a signal to the
# start is handled at once.

build_dir="$root/build/release"
build_log="$logs_dir/build.log"

plugin="$build_dir/VNL_MIDI_Drivers/TesselEthernetMIDIDriver.so"
server="$build_dir/platform/midi/server/midi-server"
simulator="$build_dir/tools/unit_simulator/unit_simulator"
agent="$build_dir/TesselBackgrounder/TesselBackground"
accessibility_helper="$build_dir/TesselBackgrounder/TesselAccessibility"
launcher="$build_dir/TesselBackgrounder/TesselLauncher"
application="$build_dir/app/TesselQV"
plugin_info="$build_dir/app/Helpers/TesselEthernetMIDIDriver.plist"
desktop_entry="$build_dir/app/Helpers/TesselQV.desktop"
shell_extension_tool="$build_dir/platform/gnome/install/install-shell-extension"
shell_extension_variants="$build_dir/platform/gnome/extension"

# Only what runs is built: no tests, no benchmarks. Beside the services, the
# driver plug-in and the launcher, which the start installs, and the tool that
# installs the GNOME Shell extension.
build_targets() {  # SIMULATE
  printf '%s\n' TesselEthernetMIDIDriver TesselLauncher install-shell-extension
  service_targets "$1"
}

# A command whose output goes through the progress reader. The command runs
# in a session of its own, so that Ctrl-C on the terminal reaches the start
# alone, which then ends it. The reader sits in the start's own group, deaf
# to the terminal's Ctrl-C and hang-up: the start ends it once it has named
# what it stops (a reader gone first would take the build with it).
progressed() {  # WHAT STEPS COMMAND...
  local what=$1 steps=$2 pipe="$run_dir/build-output"
  shift 2
  rm -f "$pipe"
  mkfifo -m 0600 "$pipe"
  (trap '' INT HUP; exec "$run_lib/build-progress" "$live" "$build_log" "$what" "$steps" <"$pipe" 9>&-) &
  reader_pid=$!
  setsid "$@" >"$pipe" 2>&1 9>&- &
  step_pid=$!
  local status=0
  wait_step || status=$?
  wait_reader
  rm -f "$pipe"
  return "$status"
}

# The reader has said its last line once the build's output has ended.
wait_reader() {
  [[ -n "${reader_pid:-}" ]] || return 0
  wait "$reader_pid" 2>/dev/null
  reader_pid=""
}

configure_release() {
  [[ -f "$build_dir/build.ninja" ]] && return 0
  # Once: the build itself runs CMake again when a CMakeLists.txt changes.
  echo "run: configuring the release build in $build_dir; its messages go to $build_log"
  if ! progressed "run: configuring the release build" 0 cmake --preset release; then
    grep -A3 'CMake Error' "$build_log" | head -n 20 >&2
    echo "run: configuring the release build failed; see $build_log" >&2
    return 1
  fi
}

build_suite() {  # SIMULATE
  local -a targets
  mapfile -t targets < <(build_targets "$1")
  local steps=0 built
  # Before a first build (ninja reports its steps only as they end), the
  # number of steps it can take, and a clock from the first second.
  if [[ ! -f "$application" || ! -f "$server" || ! -f "$plugin" ]]; then
    steps=$(ninja -C "$build_dir" -t commands "${targets[@]}" 2>/dev/null 9>&- | wc -l)
    echo "run: building the suite, at most $steps steps: several minutes on an idle 8-CPU machine, up to an hour on a busy one"
    echo "run: the compiler's messages go to $build_log"
  fi
  if ! NINJA_STATUS="[%f/%t] " progressed "run: building the suite" "$steps" \
         cmake --build --preset release --target "${targets[@]}"; then
    echo "run: the build failed; every message is in $build_log" >&2
    return 1
  fi
  for built in "$plugin" "$plugin_info" "$desktop_entry" "$server" "$agent" "$accessibility_helper" \
               "$launcher" "$application"; do
    [[ -f "$built" ]] || { echo "run: $built was not built" >&2; return 1; }
  done
}
