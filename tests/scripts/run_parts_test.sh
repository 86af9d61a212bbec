#!/usr/bin/env bash
# The lock and take-over part of scripts/run (run-lib/lock.sh) and the
# process part it stands on (run-lib/processes.sh), alone: one run holds the
# lock, a second is refused and names it; once the holder is killed, its mark
# finds what it left and ends it, a process that ignores SIGTERM included; a
# process that outlives even SIGKILL (one the kernel holds) ends the wait at
# its deadline with a line that names it; an ended, unreaped process counts as
# ended; a named port's owner is found without taking its lock.
#
# usage: run_parts_test.sh SOURCE_DIR
# shellcheck source=tests/scripts/part_fixture.sh
source "$(dirname "$0")/part_fixture.sh"

export run_dir="$work/state"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$run_dir" "$XDG_RUNTIME_DIR/vnl"
# shellcheck source=scripts/run-lib/processes.sh
source "$lib/processes.sh"
# shellcheck source=scripts/run-lib/lock.sh
source "$lib/lock.sh"

# A start that holds the lock and runs two programs with its mark: one that
# ends on SIGTERM, one that ignores it.
bash -c "
  source '$lib/processes.sh'; source '$lib/lock.sh'
  take_lock start
  export $mark_variable=\$run_mark
  sleep 600 9>&- &
  bash -c 'trap \"\" TERM; exec sleep 600' 9>&- &
  wait" &
holder=$!
pids+=("$holder")
for _ in $(seq 50); do
  [[ -s "$lock_file" && $(marked_processes "$(cut -d' ' -f3 "$lock_file")" | wc -l) -eq 2 ]] && break
  sleep 0.1
done
take_lock start && fail "a second run took the lock"
[[ "$(lock_holder)" == "$holder start" ]] || fail "the holder is \"$(lock_holder)\", not $holder"

kill -KILL "$holder"
wait "$holder" 2>/dev/null || true
killed=$(killed_start) || fail "the killed start is not found in \"$(<"$lock_file")\""
[[ "$killed" == "$holder "* ]] || fail "the killed start is \"$killed\""
left=$(marked_processes "${killed#* }")
pids+=($(cut -d' ' -f1 <<<"$left"))
began=$SECONDS
out=$(take_over_from "$killed" "taking over")
[[ "$out" == "taking over (pid $holder); ended sleep (pid "*"), sleep (pid "*")" ]] ||
  fail "the take-over said \"$out\""
[[ -z "$(marked_processes "${killed#* }")" ]] || fail "the take-over left $(marked_processes "${killed#* }")"
((SECONDS - began <= mark_polite_seconds + 2)) || fail "the take-over took $((SECONDS - began)) s"
take_lock stop || fail "the lock is not free after the take-over"
release_lock
[[ ! -s "$lock_file" ]] || fail "the released lock file says \"$(<"$lock_file")\""

# A process the kernel holds is played by one that kill cannot reach.
mark="stuck.1"
VNL_RUN_START=$mark sleep 600 &
stuck=$!
pids+=("$stuck")
kill() { [[ " $* " == *" $stuck "* ]] || command kill "$@"; }
mark_polite_seconds=1
mark_deadline_seconds=2
status=0
out=$(end_marked "$mark" 2>&1) || status=$?
[[ $status -eq 1 && "$out" == "run: still running after 2 s, left as they are: sleep (pid $stuck)" ]] ||
  fail "a process that outlives SIGKILL: $status \"$out\""
unset -f kill

# An ended process that nobody has reaped yet has ended.
python3 -c '
import os, time
pid = os.fork()
if pid == 0:
    os._exit(0)
print(pid, flush=True)
time.sleep(600)' >"$work/zombie" &
pids+=("$!")
for _ in $(seq 50); do
  read -r zombie <"$work/zombie" 2>/dev/null && [[ "$(awk '{print $3}' "/proc/$zombie/stat" 2>/dev/null)" == Z ]] && break
  sleep 0.1
done
[[ "$(awk '{print $3}' "/proc/${zombie:-0}/stat" 2>/dev/null)" == Z ]] || fail "no unreaped process to look at"
process_runs "$zombie" && fail "an unreaped process counts as running"
[[ -z "$(still_running "$zombie sleep")" ]] || fail "still_running lists an unreaped process"

# The owner of a named port, by its lock; none once it has ended.
python3 -c '
import fcntl, sys, time
port = open(sys.argv[1], "w")
fcntl.flock(port, fcntl.LOCK_EX)
time.sleep(600)' "$XDG_RUNTIME_DIR/vnl/TesselQV.lock" &
owner=$!
pids+=("$owner")
for _ in $(seq 50); do port_holder TesselQV >/dev/null && break; sleep 0.1; done
[[ "$(port_holder TesselQV)" == "$owner" ]] || fail "the port's owner is \"$(port_holder TesselQV)\", not $owner"
command kill "$owner"
wait "$owner" || true
port_holder TesselQV && fail "an ended owner still holds the port"
echo "ok"
