#!/usr/bin/env bash
# shellcheck disable=SC2034,SC2154  # the names of the parts it reads and sets
# The way a start of scripts/run ends (run-lib/ending.sh, with its output
# relay) and the start's waits (run-lib/start.sh) alone, around a stand-in
# start whose one step writes a line every 0.2 s: once the reader of its
# output pipe has ended, the start ends on its next line and stops its step,
# saying so on its error output, also when bash lost that signal to a
# command substitution's child that then failed; quick Ctrl-Cs to its process group
# name the step it stops once, never the search's own commands; either way
# its lock record is gone, and the line and the relay's end come also when a
# Ctrl-C lands inside a command's redirection. A wait ends when its check
# passes, at once when the program it waits for ends or a Ctrl-C is noted,
# and at its deadline with a line.
#
# usage: run_start_part_test.sh SOURCE_DIR
# shellcheck source=tests/scripts/part_fixture.sh
source "$(dirname "$0")/part_fixture.sh"

export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME
# A TMPDIR that names no folder, as a user's can: a start needs none.
export TMPDIR="$work/no-such-folder"
for part in services folders outside processes packages lock suite ending start; do
  # shellcheck source=/dev/null
  source "$lib/$part.sh"
done

cat >"$work/start" <<START
#!/usr/bin/env bash
set -euo pipefail
run_lib="$lib"
root="$work"
for part in services folders outside processes packages lock suite ending; do
  source "\$run_lib/\$part.sh"
done
relay_output
trap_endings
take_lock start
phase="during the test's step"
export "\$mark_variable=\$run_mark"
echo started
run_step bash -c 'while sleep 0.2; do echo a line; done'
START
chmod +x "$work/start"

# The same start when bash lost the relay's SIGPIPE to a command
# substitution's child, which then failed: it ends on that failure.
# shellcheck disable=SC2016  # the stand-in's own expansions
sed -e 's/^trap_endings$/&; trap "" PIPE/' \
  -e 's/^run_step .*/setsid bash -c "while sleep 0.2; do :; done" \& step_pid=$!\
while [[ ! -s "$output_gone_note" ]]; do echo a line; sleep 0.05; done\
false/' "$work/start" >"$work/lost-signal"
chmod +x "$work/lost-signal"

# The way out said one line that names the step, and left nothing.
expect_ended() {  # WHAT ERROR-OUTPUT SAYING
  local out step
  out=$(<"$2")
  [[ $(grep -c . <<<"$out") -eq 1 && "$out" == "run: the start was ended ($3) during the test's step; stopping bash (pid "* ]] ||
    fail "$1: the start said \"$out\""
  [[ "$out" != *"sort (pid"* && "$out" != *"grep (pid"* && "$out" != *"env (pid"* ]] ||
    fail "$1: the start named the search's own commands: \"$out\""
  step=${out#*stopping bash (pid }
  step=${step%%)*}
  for _ in $(seq 50); do process_runs "$step" || break; sleep 0.1; done
  process_runs "$step" && fail "$1: the step (pid $step) still runs"
  [[ ! -s "$lock_file" ]] || fail "$1: run.lock still says \"$(<"$lock_file")\""
}

# The note of a start whose relays were killed with it (its output had gone),
# and one of a start that still runs.
mkdir -p "$run_dir"
sleep 0 &
ended=$!
wait "$ended"
: >"$run_dir/run-output.$ended.1"
sleep 600 &
live=$!
pids+=("$live")
: >"$run_dir/run-output.$live.$(start_time "$live")"

# Its output piped to a reader that ends after two lines.
status=0
"$work/start" 2>"$work/closed.err" | head -n 2 >/dev/null || status=${PIPESTATUS[0]}
[[ $status -eq 141 ]] || fail "a closed output: the start ended with $status: $(<"$work/closed.err")"
expect_ended "a closed output" "$work/closed.err" "its output was closed"
notes=$(cd "$run_dir" && echo run-output.*)
[[ "$notes" == "run-output.$live.$(start_time "$live")" ]] ||
  fail "the notes left are \"$notes\", not the one of the start that runs"
status=0
"$work/lost-signal" 2>"$work/lost.err" | head -n 2 >/dev/null || status=${PIPESTATUS[0]}
[[ $status -eq 141 ]] || fail "a lost SIGPIPE: the start ended with $status: $(<"$work/lost.err")"
expect_ended "a lost SIGPIPE" "$work/lost.err" "its output was closed"

# A Ctrl-C to a start whose output goes to a reader in its process group
# (tee): the same Ctrl-C ends the reader, and the start may learn of it only
# from its output's end (here bash never sees the SIGINT): it says that
# Ctrl-C ended it, as the relay saw.
sed -e 's/^trap_endings$/&; trap "" INT/' -e 's/^run_step bash -c '"'"'/&echo a line >\&2; /' \
  "$work/start" >"$work/lost-ctrl-c"
chmod +x "$work/lost-ctrl-c"
python3 -c '
import os, signal, subprocess, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
reader = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
start = subprocess.Popen([sys.argv[1]], stdout=reader.stdin, stderr=open(sys.argv[2], "w"))
reader.stdin.close()
signal.signal(signal.SIGINT, signal.SIG_IGN)
sys.exit(start.wait() % 256)' "$work/lost-ctrl-c" "$work/lost-ctrl-c.lines" &
starter=$!
pids+=("$starter")
for _ in $(seq 100); do grep -qs "a line" "$work/lost-ctrl-c.lines" && break; sleep 0.1; done
kill -INT -- "-$starter"
status=0
wait "$starter" || status=$?
[[ $status -eq 130 ]] || fail "a Ctrl-C that ended the reader: the start ended with $status: $(<"$work/lost-ctrl-c.lines")"
grep -v -x "a line" "$work/lost-ctrl-c.lines" >"$work/lost-ctrl-c.err" || true
expect_ended "a Ctrl-C that ended the reader" "$work/lost-ctrl-c.err" Ctrl-C

# Quick Ctrl-Cs, as the terminal sends them: to its whole process group,
# a group of its own here, with SIGINT at its default (a shell starts its
# background commands with it ignored).
python3 -c '
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
os.execv(sys.argv[1], sys.argv[1:])' "$work/start" >"$work/ctrl-c.out" 2>&1 &
starter=$!
pids+=("$starter")
for _ in $(seq 100); do grep -q "a line" "$work/ctrl-c.out" && break; sleep 0.1; done
for _ in $(seq 20); do
  kill -INT -- "-$starter" 2>/dev/null || break
  sleep 0.03
done
status=0
wait "$starter" || status=$?
[[ $status -eq 130 ]] || fail "quick Ctrl-Cs: the start ended with $status: $(<"$work/ctrl-c.out")"
grep -v -x -e started -e "a line" "$work/ctrl-c.out" >"$work/ctrl-c.err" || true
expect_ended "quick Ctrl-Cs" "$work/ctrl-c.err" Ctrl-C

# Quick Ctrl-Cs all through the way out, while it waits for a step that
# ignores SIGTERM to end, kills it and removes what the start left: nothing
# that the way out runs dies of them.
sed "s/^run_step .*/polite_seconds=1\nrun_step bash -c 'trap \"\" TERM; while sleep 0.2; do echo a line; done'/" \
  "$work/start" >"$work/stubborn"
chmod +x "$work/stubborn"
python3 -c '
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
os.execv(sys.argv[1], sys.argv[1:])' "$work/stubborn" >"$work/stubborn.out" 2>&1 &
starter=$!
pids+=("$starter")
for _ in $(seq 100); do grep -q "a line" "$work/stubborn.out" && break; sleep 0.1; done
python3 -c '
import os, signal, sys, time
while True:
    try:
        os.killpg(int(sys.argv[1]), signal.SIGINT)
    except ProcessLookupError:
        break
    time.sleep(0.002)' "$starter"
status=0
wait "$starter" || status=$?
[[ $status -eq 130 ]] || fail "Ctrl-Cs through the way out: the start ended with $status: $(<"$work/stubborn.out")"
grep -v -x -e started -e "a line" "$work/stubborn.out" >"$work/stubborn.lines" || true
# The step's sleep ignores SIGTERM as well, and may be killed with it.
killing="run: bash (pid [0-9]*)\(, sleep (pid [0-9]*)\)\{0,1\} did not stop within 1 s; killing"
grep -q -x "$killing" "$work/stubborn.lines" ||
  fail "Ctrl-Cs through the way out: the start did not kill its step: $(<"$work/stubborn.lines")"
grep -v -x "$killing" "$work/stubborn.lines" >"$work/stubborn.err" || true
expect_ended "Ctrl-Cs through the way out" "$work/stubborn.err" Ctrl-C

# A Ctrl-C whose trap runs while a command's own redirection of the outputs
# is in force (bash keeps copies of the outputs meanwhile): the line still
# reaches the relay, and the relay ends with the start, not at its bound.
sed -e "s|^relay_output\$|&; echo \"\\\${relays[*]}\" >$work/redirected.relays|" \
  -e 's/^run_step .*/setsid bash -c "while sleep 0.2; do :; done" 9>\&- \& step_pid=$!\
{ kill -INT "$$"; sleep 60; } >\/dev\/null 2>\&1/' "$work/start" >"$work/redirected"
chmod +x "$work/redirected"
status=0
"$work/redirected" >"$work/redirected.out" 2>&1 || status=$?
[[ $status -eq 130 ]] || fail "a Ctrl-C inside a redirection: the start ended with $status: $(<"$work/redirected.out")"
read -r relay <"$work/redirected.relays"
process_runs "$relay" && fail "a Ctrl-C inside a redirection: the start ended before its relay (pid $relay)"
grep -v -x started "$work/redirected.out" >"$work/redirected.err" || true
expect_ended "a Ctrl-C inside a redirection" "$work/redirected.err" Ctrl-C

# A start killed alone: its step, in a session of its own, goes on writing
# to the start's output relay, which still ends, having passed on what came.
"$work/start" >"$work/killed.out" 2>&1 &
killed_pid=$!
pids+=("$killed_pid")
for _ in $(seq 100); do grep -q "a line" "$work/killed.out" && break; sleep 0.1; done
# Its relay: the process run with the relay's path and the start's pid (one
# grep through every process: a command each costs a busy machine seconds).
relay=""
for cmdline in $(grep -lzx "$killed_pid" /proc/[0-9]*/cmdline 2>/dev/null |
                 xargs -r grep -lz '/output-relay$' 2>/dev/null); do
  relay=${cmdline#/proc/}
  relay=${relay%/cmdline}
done
[[ -n "$relay" ]] || fail "a start killed alone: no output relay of it found"
pids+=("$relay")
{ kill -KILL "$killed_pid" && wait "$killed_pid"; } 2>/dev/null || true
for _ in $(seq 300); do process_runs "$relay" || break; sleep 0.1; done
process_runs "$relay" && fail "a start killed alone left its output relay (pid $relay) running"
killed=$(killed_start) || fail "a start killed alone: its lock record is gone"
take_over_from "$killed" "taking over" >/dev/null
[[ -z "$(marked_processes "${killed#* }")" ]] || fail "a start killed alone: its step was not ended"
notes=$(cd "$run_dir" && echo run-output.*)
[[ "$notes" == "run-output.$live.$(start_time "$live")" ]] || fail "a start killed alone left \"$notes\""

# The waits.
passes() { true; }
never() { false; }
sleep 0.1 &
ended=$!
wait "$ended"
wait_for thing "did not come" "$work/thing.log" "" passes || fail "a wait whose check passes returned $?"
status=0
wait_for thing "did not come" "$work/thing.log" "$ended" never 2>"$work/wait.err" || status=$?
[[ $status -eq 1 && ! -s "$work/wait.err" ]] || fail "a wait for a program that ended: $status \"$(<"$work/wait.err")\""
# A Ctrl-C that bash let go of (it came as a command the start waited for
# ended normally) and the relay noted: the wait ends the start.
status=0
(output_gone_note="$work/noted"; echo interrupted >"$output_gone_note"; trap - EXIT
 wait_for thing "did not come" "$work/thing.log" "" never) || status=$?
[[ $status -eq 130 ]] || fail "a wait after a Ctrl-C that only the relay noted returned $status"
wait_deadline=1
status=0
wait_for thing "did not come" "$work/thing.log" "" never 2>"$work/wait.err" || status=$?
[[ $status -eq 2 && "$(<"$work/wait.err")" == "run: thing did not come within 1 s; see $work/thing.log" ]] ||
  fail "a wait past its deadline: $status \"$(<"$work/wait.err")\""
echo "ok"
