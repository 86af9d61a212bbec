# shellcheck shell=bash disable=SC2034,SC2154
# How a start of the suite ends before its end: a failed step, Ctrl-C,
# SIGTERM, a closed terminal, its output gone (the reader of a pipe ended) or
# scripts/run --stop. It stops what the start started, gives back the user's
# own suite it had paused, clears its lock record and says so in one line.
# Sourced by scripts/run after the other parts and before start.sh, with
# root, run_lib and run_mark set.
#
# Bash runs a trap only once the command in the foreground has returned: every
# step that can take long (the package check, the build, every wait) runs in
# the background and is waited for, or polls in short sleeps, so that a signal
# is handled at once.
#
# The start and what it runs write through relays (output-relay), never to
# the start's output itself: an output that goes away reaches the start as one
# SIGPIPE, which ends it like the other ways, and no write fails halfway
# through a step or through the way out.

# Where the start is, for the line that says where it was ended; empty until
# it holds the lock and may change anything.
phase=""
# The step that runs in the background: the way out ends it (for scripts/setup,
# only its wait: the package installation runs apart).
step_pid=""
# The build's progress reader.
reader_pid=""
# Set by the traps: what ended the start.
ended_by=""
# Reached the end: what it started runs on.
finished=0
# Whether the output is a terminal, and whether the error output is a
# terminal or a pipe (whose reader the terminal's Ctrl-C ends as well: the
# start's last line then goes to the terminal), as they were before the relays
# took their place.
live=0
errors_seen_on_terminal=0
relays=()
# Where the relays note that the output has gone, and a Ctrl-C; they remove it when
# they end. It is named after its start (pid and start time) and kept beside
# the lock, not in TMPDIR (which may name no folder): a start whose relays were
# killed with it leaves it there, and the next start or stop removes it.
output_gone_note=""

wait_step() {
  local status=0
  wait "$step_pid" || status=$?
  step_pid=""
  return "$status"
}

# A command of the start's own, in a session of its own (Ctrl-C on the
# terminal reaches the start alone, which then ends it), waited for.
run_step() {  # COMMAND...
  setsid "$@" 9>&- &
  step_pid=$!
  wait_step
}

# scripts/setup runs in the start's process group, on its terminal, where sudo
# asks for a password. When it fails, apt's or its own error is above: the
# start says that it stopped, where the installation's whole output is, and
# ends with the same status.
run_setup() {
  local status=0
  "$root/scripts/setup" 9>&- &
  step_pid=$!
  wait_step || status=$?
  ((status)) || return 0
  echo "run: the start stopped: scripts/setup could not install the packages (status $status); the installation's output is in $installation_log" >&2
  return "$status"
}

# The relays take the place of the output and the error output: one for both
# when they are the same (their lines then keep their order), else one each.
# They ignore the signals that end a start and pass on its last line. On a
# machine that has no Python yet (scripts/setup installs it) the start
# writes directly.
relay_output() {
  local relay="$run_lib/output-relay"
  [[ -t 1 ]] && live=1
  [[ -t 2 || -p /dev/stderr ]] && errors_seen_on_terminal=1
  command -v python3 >/dev/null || return 0
  mkdir -p "$run_dir"
  remove_orphaned_notes
  output_gone_note="$run_dir/run-output.$$.$(start_time $$)"
  if [[ /dev/fd/1 -ef /dev/fd/2 ]]; then
    exec > >(trap '' INT HUP TERM; exec python3 "$relay" "$$" "$output_gone_note" 2>/dev/null 9>&-) 2>&1
    relays=("$!")
  else
    exec 3>&2
    exec 2> >(trap '' INT HUP TERM; exec python3 "$relay" "$$" "$output_gone_note" >&3 2>/dev/null 3>&- 9>&-)
    relays=("$!")
    exec > >(trap '' INT HUP TERM; exec python3 "$relay" "$$" "$output_gone_note" 2>/dev/null 3>&- 9>&-)
    relays+=("$!")
    exec 3>&-
  fi
}

# The notes of starts that have ended.
remove_orphaned_notes() {
  local note owner
  for note in "$run_dir"/run-output.*.*; do
    [[ -e "$note" ]] || continue
    owner=${note##*/run-output.}
    [[ "$(start_time "${owner%%.*}")" == "${owner#*.}" ]] || rm -f "$note"
  done
}

# The start ends once the relays have passed on its last line: the shell it
# was started from shows its prompt below that line.
relay_end_seconds=5
wait_for_relays() {
  local pid deadline=$((SECONDS + relay_end_seconds))
  close_relay_pipes
  exec >&- 2>&-
  for pid in "${relays[@]}"; do
    while process_runs "$pid" && ((SECONDS < deadline)); do sleep 0.05; done
  done
}

# A trap can begin the way out in the middle of a command whose own
# redirection is in force (process_runs reads with 2>/dev/null): its line
# goes to the relays all the same, and every copy of their pipes that bash
# keeps meanwhile (10 and up, to put the output back after that command) is
# closed with the outputs, so that the relays see their end.
write_to_relays() {
  case ${#relays[@]} in
    1) exec >"/proc/${relays[0]}/fd/0" 2>&1 ;;
    2) exec 2>"/proc/${relays[0]}/fd/0" >"/proc/${relays[1]}/fd/0" ;;
  esac
}
close_relay_pipes() {
  local fd relay
  for fd in /proc/"$BASHPID"/fd/*; do
    for relay in "${relays[@]}"; do
      [[ "$fd" -ef "/proc/$relay/fd/0" ]] || continue
      fd=${fd##*/}
      exec {fd}>&-
      break
    done
  done
}

# Bash lets a Ctrl-C go when it comes just as a command it waits for ends
# normally (it takes that command to have handled it); the relays' note still
# has it, and the start's waits look there.
end_if_noted() {
  [[ -z "$ended_by" && -n "$output_gone_note" && -s "$output_gone_note" ]] || return 0
  end_by_gone_output
}

# Writes to a terminal that has gone fail; the way out goes on all the same.
say_error() { printf '%s\n' "$*" >&2 2>/dev/null; }

end_by() {  # CAUSE STATUS
  [[ -z "$ended_by" ]] || return 0
  ended_by=$1
  exit "$2"
}

# The ways a start is ended, each named in its last line.
trap_endings() {
  trap 'end_by Ctrl-C 130' INT
  trap 'end_by SIGTERM 143' TERM
  trap 'end_by "its terminal closed" 129' HUP
  trap 'end_by_gone_output' PIPE
  trap on_exit EXIT
}

# Its output has gone. The Ctrl-C that ends a pipe's reader (tee) ends the
# start too, but bash may take the SIGINT after the relay's SIGPIPE, or lose
# it to a command substitution's child: the relay's note says which came
# first. Read without a command substitution, for the same reason.
end_by_gone_output() {
  if interrupted_first; then end_by Ctrl-C 130; else end_by "its output was closed" 141; fi
}
interrupted_first() {
  local first=""
  [[ -n "$output_gone_note" ]] && { read -r first <"$output_gone_note"; } 2>/dev/null
  [[ "$first" == interrupted ]]
}

# Once ended, nothing cuts the way out short: a second Ctrl-C, a closed
# terminal, a gone output are ignored, also by the commands it runs (a
# command substitution that died of a second Ctrl-C would see nothing to
# stop). The user's own agent, started on the way out, gets them back
# (resume_user_agent).
on_exit() {
  local status=$?
  set +e
  trap '' INT TERM HUP PIPE
  write_to_relays
  ended_unseen && status=$ended_status
  if ((!finished)) && [[ -n "$phase" ]]; then
    stop_this_start
  fi
  release_lock
  wait_for_relays
  exit "$status"
}

# A SIGPIPE or SIGINT that reaches bash (5.2) just as it forks a command
# substitution can run the trap in the child instead, in the middle of
# reading its command: the child fails ("trap: unexpected EOF") and the start
# ends as if a step had failed. The relays' note still tells why it ends.
ended_status=0
ended_unseen() {
  ((!finished)) && [[ -z "$ended_by" && -n "$output_gone_note" && -s "$output_gone_note" ]] || return 1
  if interrupted_first; then
    ended_by=Ctrl-C
    ended_status=130
  else
    ended_by="its output was closed"
    ended_status=141
  fi
}

# Stops what the start started so far, its build included, and gives back the
# user's own suite if it paused it.
stop_this_start() {
  local stopping outcome installing="" pid name reader_ends_line=0
  # The terminal shows ^C where its cursor was: the line starts below it,
  # unless the progress reader ends its own live line.
  [[ -n "$reader_pid" ]] && ((live)) && reader_ends_line=1
  if [[ "$ended_by" == Ctrl-C ]] && ((errors_seen_on_terminal && !reader_ends_line)); then
    say_error ""
  fi
  stopping=$(marked_processes "$run_mark")
  # The agent the launcher started (or one the start took as its own).
  for pid in $(running_from "${installed_agent:-/nonexistent}"); do
    grep -q "^$pid " <<<"$stopping" || stopping+="${stopping:+$'\n'}$pid TesselBackground"
  done
  if [[ -n "$reader_pid" ]]; then
    stopping=$(grep -v "^$reader_pid " <<<"$stopping")
    kill "$reader_pid" 2>/dev/null
    wait "$reader_pid" 2>/dev/null
    reader_pid=""
  fi
  if [[ -n "$step_pid" ]]; then
    # Its end is told by the line below, not by bash's notice of a job
    # killed ("line 54: 9857 Killed setsid ...").
    disown "$step_pid" 2>/dev/null
    # A step of the start's own leads a session of its own; scripts/setup
    # runs in the start's, with what it runs below it.
    kill -TERM -- "-$step_pid" 2>/dev/null
    # shellcheck disable=SC2046
    kill -TERM $(process_tree "$step_pid") 2>/dev/null
  fi
  if pid=$(installation_pid); then
    installing="; the package installation scripts/setup began (pid $pid) goes on to its end, as dpkg stopped halfway leaves packages half installed: its output is in $installation_log"
  fi
  if [[ -n "$stopping" ]]; then
    outcome="stopping $(named_processes "$stopping")"
  else
    outcome="nothing of it was running"
  fi
  # A failed step has said what failed; this line then only tells what stops.
  if [[ -n "$ended_by" ]]; then
    say_error "run: the start was ended ($ended_by) $phase; $outcome$installing"
  elif [[ -n "$stopping" ]]; then
    say_error "run: the start failed $phase; $outcome"
  fi
  end_processes "$stopping"
  end_marked "$run_mark"
  remove_placed
  for name in "${recorded[@]}"; do rm -f "$run_dir/$name.pid"; done
  resume_user_agent 2>/dev/null
}
