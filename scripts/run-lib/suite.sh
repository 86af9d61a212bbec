# shellcheck shell=bash disable=SC2034,SC2154
# What runs of the suite scripts/run started, its status and its stop, and the
# user's own suite, which a simulation pauses and gives back. Sourced after
# folders.sh and processes.sh.

# What scripts/run starts (services.sh), in the order it stops them, each
# recorded in a pid file under $run_dir.
mapfile -t recorded < <(services)

# The pid a recorded program runs as, when it still runs: the pid file's
# process must carry the program's name (the kernel keeps its first 15
# characters), or the number may already belong to another program. An
# ended, unreaped process runs no more.
recorded_pid() {  # NAME [FOLDER OF ITS PID FILE]
  local file="${2:-$run_dir}/$1.pid" pid program
  [[ -f "$file" ]] || return 1
  pid=$(<"$file")
  program=$(service_program "$1")
  [[ "$pid" =~ ^[0-9]+$ && "$(cat "/proc/$pid/comm" 2>/dev/null)" == "${program:0:15}" ]] || return 1
  process_runs "$pid" || return 1
  echo "$pid"
}

# What of the suite runs: "NAME PID" a line.
running_suite() {
  local name pid
  for name in "${recorded[@]}"; do
    if pid=$(recorded_pid "$name") ||
       { [[ $name == midi-server ]] && pid=$(recorded_pid "$name" "$simulated_state_dir"); }; then
      echo "$name $pid"
    elif [[ $name == TesselBackground ]] && pid=$(running_from "$simulated_agent" | head -n1) &&
         [[ -n "$pid" ]]; then
      echo "$name $pid"
    fi
  done
}

# Whether a stop found anything of the suite to stop.
stopped_any=0

# Stops what runs of the suite (all at once: each one's deadline runs beside
# the others'), with a line for each, and forgets the pid files; "said" says
# what of the simulation it removed.
stop_suite() {  # [said]
  local name pid ending=""
  for name in "${recorded[@]}"; do
    if pid=$(recorded_pid "$name"); then
      echo "run: stopping $name (pid $pid)"
      ending+="$pid $name"$'\n'
    fi
    rm -f "$run_dir/$name.pid"
  done
  if pid=$(recorded_pid midi-server "$simulated_state_dir"); then
    echo "run: stopping midi-server (pid $pid)"
    ending+="$pid midi-server"$'\n'
  fi
  rm -f "$simulated_state_dir/midi-server.pid"
  # The simulated suite's agent runs from the simulation's own support folder:
  # what runs from there is the suite's, also when a start was ended before
  # it recorded the agent.
  for pid in $(running_from "$simulated_agent"); do
    grep -q "^$pid " <<<"$ending" && continue
    echo "run: stopping TesselBackground (pid $pid)"
    ending+="$pid TesselBackground"$'\n'
  done
  if [[ -n "$ending" ]]; then
    stopped_any=1
    end_processes "${ending%$'\n'}" || true
  fi
  remove_simulation "${1:-}"
}

# Everything the simulation put in place, in its folder and outside it,
# except its preferences: those hold what the user changed while simulating,
# and the next simulation starts from them. A start removes what an earlier
# one left without a word.
remove_simulation() {  # [said]
  [[ -d "$simulate_dir" ]] || return 0
  remove_placed
  local present=0
  [[ -e "$simulated_data" || -e "$simulate_dir/state" || -e "$simulate_dir/cache" ]] && present=1
  rm -rf "$simulated_data" "$simulate_dir/state" "$simulate_dir/cache" "$sim_input"
  if [[ -d "$simulated_config" ]]; then
    find "$simulated_config" -mindepth 1 -maxdepth 1 ! -name "$prefs_name" -exec rm -rf {} +
  fi
  [[ "${1:-}" == said ]] && ((present)) || return 0
  echo "run: removed the simulated suite from $simulate_dir"
  if [[ -f "$simulated_config/$prefs_name" ]]; then
    echo "run: kept the simulation's preferences $simulated_config/$prefs_name"
  fi
}

show_status() {
  local name line holder killed left any=0 running
  if holder=$(lock_holder); then
    echo "scripts/run: a ${holder#* } under way (pid ${holder%% *})"
    any=1
  elif killed=$(killed_start) && left=$(marked_processes "${killed#* }") && [[ -n "$left" ]]; then
    echo "scripts/run: a start (pid ${killed%% *}) was killed and left running $(named_processes "$left"); scripts/run --stop ends them"
    any=1
  fi
  running=$(running_suite)
  for name in "${recorded[@]}"; do
    line=$(grep -m1 "^$name " <<<"$running" || true)
    if [[ -n "$line" ]]; then
      echo "$name: running (pid ${line#* })"
      any=1
    elif [[ "$(service_when "$name")" != without-a-bus ]]; then
      echo "$name: not running"
    fi
  done
  if [[ -d "$simulated_data" ]]; then
    echo "simulated suite: $simulate_dir"
  fi
  echo "logs: $logs_dir"
  ((any)) || return 3
}

# The user's TesselQV: one runs per user (it holds the port "TesselQV"), so a
# start's own would meet it, bring it to the front and end.
user_application() {
  local pid
  pid=$(port_holder TesselQV) || return 1
  [[ "$(recorded_pid TesselQV)" != "$pid" ]] || return 1
  echo "$pid"
}

# The user's own agent, stopped for a simulation or kept from starting by it
# (the launcher leaves the mark when it finds another copy of the agent in
# its place), runs again: started through its launcher as the login item
# starts it, with the environment the user started scripts/run with, without
# a start's mark, and with the signals a way out ignores at their defaults.
resume_user_agent() {
  [[ -f "$resume_marker" ]] || return 0
  rm -f "$resume_marker"
  if [[ -x "$user_launcher" ]]; then
    mkdir -p "$logs_dir"
    (trap - INT TERM HUP PIPE
     exec env -u "$mark_variable" "$user_launcher" </dev/null >>"$logs_dir/TesselBackground.log" 2>&1 9>&-) || true
    echo "run: started your own TesselBackground again through $user_launcher"
  fi
}

# The agent the user's login item started would meet the simulated driver, and
# the MIDI server it started holds the one MIDI server port there is: both
# make way for the simulation, and scripts/run --stop (or a start that fails)
# starts the agent again, which starts its server. Returns 1 when nothing was
# running.
pause_user_suite() {
  local pid paused=1
  for pid in $(running_from "$user_agent"); do
    echo "run: pausing your TesselBackground (pid $pid) while the simulation runs; scripts/run --stop starts it again"
    touch "$resume_marker"
    end_processes "$pid TesselBackground" || true
    paused=0
  done
  for pid in $(running_from "$user_server"); do
    echo "run: stopping your midi-server (pid $pid) while the simulation runs"
    end_processes "$pid midi-server" || true
    paused=0
  done
  return "$paused"
}
