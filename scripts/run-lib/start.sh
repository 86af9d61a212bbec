# shellcheck shell=bash disable=SC2034,SC2154
# A start of the suite: it builds, makes way, installs and starts the suite's
# programs; any other way out than its end goes through ending.sh. Sourced by
# scripts/run after the other parts, with root, run_lib and simulate set.

# What it started, for the summary; the programs' environment.
started=()
suite_env=(VNL_LOG_TO_STDERR=1)
agent_pid=""
server_pid=""

# The last line of a log, without its timestamp: what a program said as it ended.
last_line() {  # LOG
  local line
  line=$(tail -n 1 "$1" 2>/dev/null) || true
  [[ "$line" =~ ^[0-9-]+\ [0-9:.]+\ [^:]*\]:\ (.*)$ ]] && line=${BASH_REMATCH[1]}
  echo "${line:-its log is empty}"
}

# Waits for what a program gives once it is up (a line in its log, its
# process), polling until a deadline that a machine loaded several times over
# still meets. Returns 1 at once when the program ends meanwhile (the caller
# says what it said as it ended), 2 at the deadline, with a line that says
# what did not come and where the log is.
wait_deadline=30
wait_for() {  # PROGRAM FAILURE LOG PID CHECK
  local program=$1 failure=$2 log=$3 pid=$4 check=$5 deadline=$((SECONDS + wait_deadline))
  until "$check"; do
    end_if_noted
    if [[ -n "$pid" ]] && ! process_runs "$pid"; then
      "$check" && return 0
      return 1
    fi
    if ((SECONDS >= deadline)); then
      echo "run: $program $failure within $wait_deadline s; see $log" >&2
      return 2
    fi
    sleep 0.1
  done
}

ended_as_it_started() {  # PROGRAM LOG [MORE]
  echo "run: $1 ended as it started: $(last_line "$2")${3:-}; see $2" >&2
}

# Where the suite's programs and files go: the user's own folders, or the
# simulation's under $XDG_STATE_HOME/vnl/simulate/.
suite_folders() {
  if ((simulate)); then
    suite_config=$simulated_config
    suite_data=$simulated_data
    # The simulated suite reads and writes only folders of its own; the user's
    # desktop entries still name the applications in front. The settings it
    # changes (its installer enables the GNOME Shell extension) stay in
    # memory, out of the user's.
    suite_env+=(XDG_CONFIG_HOME="$simulated_config" XDG_DATA_HOME="$simulated_data"
                XDG_STATE_HOME="$simulate_dir/state" XDG_CACHE_HOME="$simulate_dir/cache"
                XDG_DATA_DIRS="$data_home:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
                GSETTINGS_BACKEND=memory)
  else
    suite_config=$config_home
    suite_data=$data_home
  fi
  support_dir="$suite_data/Varnel"
  installed_agent="$support_dir/TesselBackground"
  installed_server="$support_dir/midi-server"
}

# Makes room for the start's own programs: an agent and a MIDI server that run
# from the support folder it installs into (the ones the login item started)
# stop, and for a simulation the user's own pause. An agent stopped here is
# started again if the start does not reach its end. Returns 1 when nothing
# had to make way.
make_way() {
  local pid made=1
  if ((simulate)) && pause_user_suite; then made=0; fi
  for pid in $(running_from "$installed_agent"); do
    [[ "$pid" == "$agent_pid" ]] && continue
    echo "run: stopping the TesselBackground that runs from $support_dir (pid $pid)"
    ((simulate)) || touch "$resume_marker"
    end_processes "$pid TesselBackground" || true
    made=0
  done
  for pid in $(running_from "$installed_server"); do
    [[ "$pid" == "$server_pid" ]] && continue
    echo "run: stopping the midi-server that runs from $support_dir (pid $pid)"
    end_processes "$pid midi-server" || true
    made=0
  done
  return "$made"
}

# A refusal changes nothing and says why in one line.
refuse() {  # SAYING
  phase=""
  echo "$1" >&2
  exit 1
}

# Checked before anything is stopped, and again before the start's own
# TesselQV starts (a failure then gives back what was paused).
refuse_if_application_runs() {  # [late]
  local pid
  pid=$(user_application) || return 0
  if [[ "${1:-}" == late ]]; then
    echo "run: your TesselQV (pid $pid) started meanwhile, and only one runs per user; quit it, then start again" >&2
    exit 1
  elif ((simulate)); then
    refuse "run: your TesselQV (pid $pid) runs; quit it, then start again: the simulation runs a TesselQV of its own and only one runs per user (nothing was stopped)"
  else
    refuse "run: TesselQV (pid $pid) runs; quit it, then start again: scripts/run starts the TesselQV it builds and only one runs per user (nothing was stopped)"
  fi
}

start_session_bus() {
  # The agent reaches other applications' accessibility through the session
  # bus. Without one, a bus of the suite's own serves it, and the
  # accessibility helpers the bus starts on demand end with it when the suite
  # is stopped.
  [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && command -v dbus-daemon >/dev/null || return 0
  phase="while starting a session bus"
  local bus_socket="$run_dir/session-bus" pid
  rm -f "$bus_socket"
  # A bus of its own keeps the helpers' settings in memory, out of the user's dconf.
  GSETTINGS_BACKEND=memory dbus-daemon --session --fork --address="unix:path=$bus_socket" \
    --print-pid=3 3>"$run_dir/session-bus.pid" 9>&-
  pid=$(<"$run_dir/session-bus.pid")
  suite_env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$bus_socket")
  started+=("a session bus for the suite (pid $pid): the environment had none")
}

start_simulator() {
  phase="while starting unit_simulator"
  [[ -x "$simulator" ]] || { echo "run: $simulator was not built" >&2; return 1; }
  local sim_log="$logs_dir/unit-simulator.log" sim_pid status=0
  # Emptied before the simulator starts, so that the port read is the one it
  # listens on now, not the last run's.
  : >"$sim_log"
  # scripts/unit writes hex lines into this pipe; the simulator makes it, holds
  # it open for writing as well (so it never meets the end of its input) and
  # removes it when it is stopped.
  env "${suite_env[@]}" setsid "$simulator" --input "$sim_input" </dev/null >>"$sim_log" 2>&1 9>&- &
  sim_pid=$!
  echo "$sim_pid" >"$run_dir/unit_simulator.pid"
  port=""
  simulator_port() {
    port=$(sed -n 's/^\(.*: \)\{0,1\}unit simulator listening on 127\.0\.0\.1 port \([0-9]*\)$/\2/p' \
             "$sim_log" 2>/dev/null | head -n1) || true
    [[ -n "$port" ]]
  }
  wait_for unit_simulator "did not say which port it listens on" "$sim_log" "$sim_pid" simulator_port ||
    status=$?
  ((status != 1)) || ended_as_it_started unit_simulator "$sim_log"
  ((status == 0)) || return 1
  started+=("unit simulator (pid $sim_pid) on 127.0.0.1 port $port, log $sim_log; drive it with scripts/unit")
  run_step python3 "$run_lib/simulation-prefs.py" "$prefs_file" "$simulated_config/$prefs_name" "$port"
}

# A MIDI server that another program started meanwhile (the agent the login
# item starts at login starts one when it finds none) holds the one port there
# is: it makes way like the one found before, and the start's own starts again.
server_tries=3
start_server() {
  phase="while starting midi-server"
  local server_log="$logs_dir/midi-server.log" try status holder
  for ((try = 1; try <= server_tries; try++)); do
    env "${suite_env[@]}" setsid "$installed_server" </dev/null >>"$server_log" 2>&1 9>&- &
    server_pid=$!
    echo "$server_pid" >"$run_dir/midi-server.pid"
    # It says so once its port takes clients and the driver is loaded.
    server_serves() { grep -q "midi-server\[$server_pid\]: .*serving with" "$server_log" 2>/dev/null; }
    status=0
    wait_for midi-server "did not say that it serves" "$server_log" "$server_pid" server_serves || status=$?
    if ((status == 0)); then
      started+=("midi-server (pid $server_pid) with the driver, log $server_log")
      return 0
    fi
    ((status == 1)) || return 1
    if [[ "$(last_line "$server_log")" != *"another MIDI server is running"* ]] || ! make_way; then
      break
    fi
  done
  if holder=$(port_holder vnl_midi_server); then
    ended_as_it_started midi-server "$server_log" \
      " (it is pid $holder, $(readlink "/proc/$holder/exe" 2>/dev/null || echo "a program of another user"))"
  else
    ended_as_it_started midi-server "$server_log"
  fi
  return 1
}

# Where applications find the driver's MIDI ports, as midi-server's log says
# it: the JACK server it joined (jackd, or PipeWire), or why it found none.
midi_ports_summary() {
  local log="$logs_dir/midi-server.log" said clients
  said=$(grep -E "midi-server\[$server_pid\]: JACK bridge: (joined (jackd|PipeWire)|no JACK server is running)" \
           "$log" 2>/dev/null | tail -n1) || true
  clients=$(sed -n "s/^.*midi-server\[$server_pid\]: JACK bridge: \(\"[^\"]*\"\) is up with.*$/\1/p" \
              "$log" 2>/dev/null | sort -u | paste -sd, -) || true
  case "$said" in
    *"joined PipeWire"*)
      echo "MIDI ports: on PipeWire, as the JACK client ${clients:-of the driver}; PipeWire's patchbays (qpwgraph, Helvum) and JACK applications under PipeWire see them" ;;
    *"joined jackd"*)
      echo "MIDI ports: on jackd, as the JACK client ${clients:-of the driver}; JACK applications see them"
      grep -q "midi-server\[$server_pid\]: JACK bridge: PipeWire runs as well" "$log" 2>/dev/null &&
        echo "  (PipeWire runs as well; applications started with pw-jack do not see them: see midi-server.log)" ;;
    *"no JACK server"*)
      echo "MIDI ports: none yet: ${said#*JACK bridge: }" ;;
    *)
      echo "MIDI ports: midi-server is still looking for a JACK server; its log says which it joins" ;;
  esac
}

# The agent answers the driver's questions about the application in front; it
# finds the driver by itself, whenever that comes up. The launcher starts it
# as the login item does, detached, unless an agent runs already; the agent
# keeps the launcher's output, its log. An agent of the user's own that the
# login item started meanwhile would keep a simulation's from starting: it
# pauses, and the launcher runs again.
agent_launches_max=3
start_agent() {
  phase="while starting TesselBackground"
  local agent_log="$logs_dir/TesselBackground.log" launches=0 status=0
  launch_agent() {
    launches=$((launches + 1))
    env "${suite_env[@]}" "$support_dir/TesselLauncher" </dev/null >>"$agent_log" 2>&1 9>&-
  }
  agent_runs() {
    agent_pid=$(running_from "$installed_agent" | head -n1)
    [[ -n "$agent_pid" ]] && return 0
    if ((simulate && launches < agent_launches_max)) && pause_user_suite; then launch_agent; fi
    return 1
  }
  launch_agent
  wait_for TesselBackground "did not come up" "$agent_log" "" agent_runs || return 1
  sleep 0.5
  if ! process_runs "$agent_pid"; then
    echo "run: TesselBackground did not stay up: $(last_line "$agent_log"); see $agent_log" >&2
    return 1
  fi
  echo "$agent_pid" >"$run_dir/TesselBackground.pid"
  started+=("TesselBackground (pid $agent_pid) through TesselLauncher, log $agent_log")
}

# The application stores its model when it quits; it is started last so that
# it finds the driver's port at once.
start_application() {
  phase="while starting TesselQV"
  refuse_if_application_runs late
  local app_log="$logs_dir/TesselQV.log" app_pid note="" env=("${suite_env[@]}")
  if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    env+=(QT_QPA_PLATFORM=offscreen)
    note=" (no display: running offscreen, its window is not shown)"
  elif [[ -n "${WAYLAND_DISPLAY:-}" && -n "${QT_QPA_PLATFORM:-}" ]]; then
    note=" (Wayland session, on the platform QT_QPA_PLATFORM=$QT_QPA_PLATFORM chooses)"
  elif [[ -n "${WAYLAND_DISPLAY:-}" && -n "${DISPLAY:-}" ]]; then
    note=" (Wayland session: on XWayland, display $DISPLAY, where its windows keep their places)"
  elif [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
    note=" (Wayland session without XWayland: its windows open where the compositor puts them, their stored places stay)"
  fi
  env "${env[@]}" setsid "$application" </dev/null >>"$app_log" 2>&1 9>&- &
  app_pid=$!
  echo "$app_pid" >"$run_dir/TesselQV.pid"
  sleep 0.5
  if ! process_runs "$app_pid"; then
    # Its last line says why.
    echo "run: TesselQV exited at once: $(last_line "$app_log"); see $app_log" >&2
    return 1
  fi
  started+=("TesselQV (pid $app_pid)$note, log $app_log")
}

# The start takes the lock for as long as it runs and refuses, changing
# nothing, while another start or stop runs or a suite runs already. What a
# killed start left running (its build, the programs it had started) it ends
# and takes over.
take_lock_to_start() {
  local holder taking_over="run: taking over from a scripts/run that was killed"
  if take_lock start; then
    [[ -z "$killed" ]] || take_over_from "$killed" "$taking_over"
    return 0
  fi
  if holder=$(wait_for_lock_holder); then
    if [[ "${holder#* }" == start ]]; then
      refuse "run: another scripts/run (pid ${holder%% *}) is starting the suite; scripts/run --stop ends it"
    fi
    refuse "run: scripts/run --stop (pid ${holder%% *}) is stopping the suite; start again once it has ended"
  fi
  if killed=$(killed_start); then
    take_over_from "$killed" "$taking_over"
    lock_after_take_over ||
      refuse "run: another scripts/run took over from the killed start; scripts/run --stop ends it"
    write_lock start
    return 0
  fi
  refuse "run: another scripts/run holds $lock_file; scripts/run --stop ends it"
}

refuse_if_suite_runs() {
  local running kind listed="" name pid
  running=$(running_suite)
  [[ -n "$running" ]] || return 0
  kind="the suite"
  grep -q '^unit_simulator ' <<<"$running" && kind="the simulated suite"
  while read -r name pid; do listed+="${listed:+, }$name pid $pid"; done <<<"$running"
  refuse "run: $kind already runs ($listed); scripts/run --stop stops it"
}

start_command() {
  relay_output
  trap_endings
  take_lock_to_start
  phase="before it changed anything"
  refuse_if_suite_runs
  refuse_if_application_runs
  desktop_note
  suite_folders
  mkdir -p "$logs_dir"
  : >"$build_log"

  # Installing packages is not the start's own: it runs without the mark, and
  # a start that is ended leaves it to finish.
  phase="while scripts/setup checked the packages"
  run_setup

  # From here on, everything this start runs carries its mark.
  export "$mark_variable=$run_mark"
  phase="while configuring the build"
  configure_release
  phase="during the build"
  build_suite "$simulate"

  # What an earlier start left behind (pid files of programs that have ended,
  # the simulation's files), and what runs from the folders it installs into.
  phase="while making way for the suite"
  stop_suite
  refuse_if_application_runs
  make_way || true
  phase="while installing the suite"
  install_suite "$suite_data" "$suite_config"
  ((simulate)) || install_gnome_extension "$data_home"

  start_session_bus
  ((!simulate)) || start_simulator
  make_way || true
  start_server
  start_agent
  start_application
  finished=1
  # The suite runs: an output gone now loses only the summary.
  trap : PIPE
  # This run's agent takes the place of the one the login item started.
  ((simulate)) || rm -f "$resume_marker"

  echo
  echo "Started:"
  local line
  for line in "${started[@]}"; do echo "  - $line"; done
  echo
  midi_ports_summary
  echo "Logs (also in the system journal where one runs):  tail -f $logs_dir/*.log"
  ((simulate)) && echo "Drive the simulator:  scripts/unit --help"
  echo "What runs:  scripts/run --status"
  echo "To stop everything:  scripts/run --stop"
}
