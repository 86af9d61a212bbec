#!/usr/bin/env bash
# shellcheck disable=SC2154  # the names of the parts it reads
# The suite part of scripts/run (run-lib/suite.sh) alone, with the list of
# services it reads (services.sh), over stand-ins for the suite's programs
# (copies of sleep under their names): --status names what runs of the
# recorded services and returns 3 when nothing runs; a stop ends every
# recorded one, and only those, with a line each and forgets their pid files;
# what a simulation placed outside its folder goes, and nothing else; the
# user's own agent and server make way for a simulation, and their
# launcher starts the agent again as the login item does, without a start's
# mark and with the signals a start's way out ignores at their defaults.
#
# usage: run_suite_part_test.sh SOURCE_DIR
# shellcheck source=tests/scripts/part_fixture.sh
source "$(dirname "$0")/part_fixture.sh"

export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME
for part in services folders outside processes lock suite; do
  # shellcheck source=/dev/null
  source "$lib/$part.sh"
done
mkdir -p "$run_dir"

# A copy of sleep under the program's name, running; its pid in $stand_in.
run_stand_in() {  # PATH
  mkdir -p "$(dirname "$1")"
  cp "$(command -v sleep)" "$1"
  "$1" 600 &
  stand_in=$!
  pids+=("$stand_in")
}

ended_within_5s() {  # PID
  for _ in $(seq 50); do process_runs "$1" || return 0; sleep 0.1; done
  return 1
}

# Nothing runs.
status=0
out=$(show_status) || status=$?
expected="$(for name in $(services always simulated); do echo "$name: not running"; done)
logs: $logs_dir"
[[ $status -eq 3 && "$out" == "$expected" ]] || fail "--status with nothing running: $status \"$out\""

# Every service of the list runs, but the process that midi-server's pid file
# names is another program.
declare -A running=()
for name in $(services); do
  [[ $name == midi-server ]] && continue
  run_stand_in "$work/bin/$name/$(service_program "$name")"
  running[$name]=$stand_in
  echo "$stand_in" >"$run_dir/$name.pid"
done
sleep 600 &
bystander=$!
pids+=("$bystander")
echo "$bystander" >"$run_dir/midi-server.pid"

out=$(show_status) || fail "--status with the suite running returned $?"
for name in "${!running[@]}"; do
  [[ "$out" == *"$name: running (pid ${running[$name]})"* ]] || fail "--status did not show $name: \"$out\""
done
[[ "$out" == *"midi-server: not running"* ]] || fail "--status counted another program as midi-server: \"$out\""

stop_suite >"$work/stop.out"
expected=""
for name in $(services); do
  [[ $name == midi-server ]] || expected+="run: stopping $name (pid ${running[$name]})"$'\n'
done
[[ "$(<"$work/stop.out")"$'\n' == "$expected" ]] || fail "the stop said \"$(<"$work/stop.out")\""
((stopped_any)) || fail "the stop did not count what it stopped"
for name in "${!running[@]}"; do
  ended_within_5s "${running[$name]}" || fail "the stop left $name running"
done
process_runs "$bystander" || fail "the stop ended a process that was not the suite's"
[[ -z "$(find "$run_dir" -name '*.pid')" ]] || fail "the stop left $(find "$run_dir" -name '*.pid')"

# What a simulation placed outside its folder goes at the stop, with the
# folders it had to make, and only that: a folder of the user's stays with
# the user's own file in it; left by a start killed while it wrote (the
# temporary name listed, never written), nothing fails.
for had in "" "mine.desktop"; do
  applications="$data_home/applications"
  if [[ -n "$had" ]]; then mkdir -p "$applications" && echo "user's" >"$applications/$had"; fi
  make_listed_folder "$applications"
  list_placed "$applications/.grant.new" "$applications/grant.desktop"
  echo "the simulation's" >"$applications/grant.desktop"
  stop_suite >/dev/null
  if [[ -z "$had" ]]; then
    [[ ! -e "$data_home" ]] || fail "a stop left what the simulation placed: $(find "$data_home")"
  else
    [[ "$(find "$data_home" | sort)" == "$data_home"$'\n'"$applications"$'\n'"$applications/$had" &&
       "$(<"$applications/$had")" == "user's" ]] ||
      fail "a stop did not leave the user's folder as it was: $(find "$data_home")"
  fi
  [[ ! -e "$simulation_placed" ]] || fail "a stop left the list $simulation_placed"
done

# The user's own agent and server make way for a simulation.
run_stand_in "$user_agent"
agent=$stand_in
run_stand_in "$user_server"
server=$stand_in
pause_user_suite >"$work/pause.out" || fail "nothing of the user's suite made way"
[[ "$(<"$work/pause.out")" == "run: pausing your TesselBackground (pid $agent) while the simulation runs; scripts/run --stop starts it again
run: stopping your midi-server (pid $server) while the simulation runs" ]] || fail "the pause said \"$(<"$work/pause.out")\""
ended_within_5s "$agent" && ended_within_5s "$server" || fail "the user's suite did not make way"
[[ -f "$resume_marker" ]] || fail "the pause left no mark to start the agent again"

# A way out (its signals ignored, the start's mark set) gives the agent back
# through its launcher, which notes what it was started with.
cat >"$user_launcher" <<LAUNCHER
#!/usr/bin/env bash
{ grep '^SigIgn:' /proc/self/status; echo "mark=\${VNL_RUN_START:-none}"; } >"$work/launched"
LAUNCHER
chmod +x "$user_launcher"
out=$(trap '' INT TERM HUP PIPE; export VNL_RUN_START=1.2; resume_user_agent)
[[ "$out" == "run: started your own TesselBackground again through $user_launcher" ]] ||
  fail "the way back said \"$out\""
[[ ! -e "$resume_marker" ]] || fail "the mark outlived the way back"
read -r _ ignored <"$work/launched"
for signal in HUP INT PIPE TERM; do
  (((0x$ignored >> ($(kill -l "$signal") - 1)) & 1)) && fail "the launcher started with SIG$signal ignored"
done
grep -qx 'mark=none' "$work/launched" || fail "the launcher started with a start's mark: $(<"$work/launched")"
out=$(resume_user_agent)
[[ -z "$out" ]] || fail "without the mark the way back said \"$out\""
echo "ok"
