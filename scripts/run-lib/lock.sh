# shellcheck shell=bash disable=SC2034,SC2154
# One scripts/run at a time starts or stops the suite, and a start that was
# killed blocks nothing. Sourced after processes.sh, with run_dir set.
#
# The run holds a lock on run.lock through its descriptor 9, which nothing it
# starts inherits (so that the lock ends with the run, however it ends), and
# writes into the file its pid, what it does and, for a start, its mark. A run
# empties the file when it ends by itself, a refused start included: the
# file then names a run only while one runs, or one that was killed.
lock_file="$run_dir/run.lock"

# Every process a start runs carries its mark in the environment (the build's
# compilers and the suite's programs included): once a killed start's
# processes have lost their parent, the mark still names them. What the start
# runs that is not its own (the package installation) runs without it.
mark_variable=VNL_RUN_START
run_mark="$$.${EPOCHREALTIME/./}"

# Takes the lock when it is free; $killed is then "PID MARK" of a start that
# was killed, if the file names one.
holds_lock=0
take_lock() {  # start|stop
  mkdir -p "$run_dir"
  exec 9>>"$lock_file"
  flock -n 9 || return 1
  holds_lock=1
  killed=$(killed_start) || killed=""
  write_lock "$1"
}

write_lock() {  # start|stop
  if [[ "$1" == start ]]; then echo "$$ start $run_mark" >"$lock_file"; else echo "$$ stop" >"$lock_file"; fi
}

# Only the holder empties the file.
release_lock() {
  ((holds_lock)) || return 0
  : >"$lock_file"
  holds_lock=0
}

# "PID MARK" of a start that was killed: the lock file names a start whose
# process no longer holds it.
killed_start() {
  local pid what mark
  read -r pid what mark 2>/dev/null <"$lock_file" || return 1
  [[ "$what" == start && "$pid" =~ ^[0-9]+$ && -n "$mark" && "$mark" != "$run_mark" ]] || return 1
  [[ /proc/$pid/fd/9 -ef "$lock_file" ]] && return 1
  echo "$pid $mark"
}

# "PID start" or "PID stop" of the scripts/run that holds the lock; nothing
# when none does. The pid is believed only when that process holds the file
# open: the file may still name a run that has ended.
lock_holder() {
  local pid what mark
  read -r pid what mark 2>/dev/null <"$lock_file" || return 1
  [[ "$pid" =~ ^[0-9]+$ && "$pid" != "$$" && /proc/$pid/fd/9 -ef "$lock_file" ]] || return 1
  echo "$pid $what"
}

# The holder, once it has written its pid: a run that has just taken the lock
# writes it a moment later. Nothing when the file names a killed start.
wait_for_lock_holder() {
  local deadline=$((SECONDS + 3))
  while ((SECONDS < deadline)); do
    lock_holder && return 0
    killed_start >/dev/null && return 1
    sleep 0.1
  done
  return 1
}

# The line for a lock that stayed held past its deadline, naming who holds it.
lock_still_held() {
  local holder
  if holder=$(lock_holder); then
    echo "run: the lock $lock_file is still held by scripts/run (pid ${holder%% *}, a ${holder#* })" >&2
  else
    echo "run: the lock $lock_file is still held" >&2
  fi
}

# The lock within a deadline, however long the holder takes.
lock_within() {  # SECONDS
  local deadline=$((SECONDS + $1))
  until flock -n 9; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
  holds_lock=1
}

# After a killed start's processes were ended, the lock, unless another run
# took it first.
lock_after_take_over() {
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    flock -n 9 && holds_lock=1 && return 0
    lock_holder >/dev/null && return 1
    sleep 0.1
  done
  return 1
}

# "PID NAME" a line, by pid, of every process that carries the mark and still
# runs. The commands of the search are started without it, or a start that
# ends its own processes would find them too (the script's own subshells show
# the environment the script was started with, without the mark).
marked_processes() {  # MARK
  (
    unset "$mark_variable"
    local environ pid name
    while IFS= read -r environ; do
      pid=${environ#/proc/}
      pid=${pid%/environ}
      process_runs "$pid" || continue
      { read -r name <"/proc/$pid/comm"; } 2>/dev/null || continue
      echo "$pid $name"
    done < <(grep -lzxF "$mark_variable=$1" /proc/[0-9]*/environ 2>/dev/null) | sort -n
  )
}

# Ends every process that carries the mark: politely, then, after three
# seconds, for certain. A build starts new steps meanwhile: each round finds
# what carries the mark now. What outlives the deadline is named and left.
mark_polite_seconds=3
mark_deadline_seconds=10
end_marked() {  # MARK
  local began=$SECONDS left signal=TERM
  while left=$(marked_processes "$1") && [[ -n "$left" ]]; do
    if ((SECONDS - began >= mark_deadline_seconds)); then
      echo "run: still running after $mark_deadline_seconds s, left as they are: $(named_processes "$left")" >&2
      return 1
    fi
    ((SECONDS - began >= mark_polite_seconds)) && signal=KILL
    # shellcheck disable=SC2046
    kill -"$signal" $(cut -d' ' -f1 <<<"$left") 2>/dev/null
    sleep 0.1
  done
  return 0
}

# What a killed start left running is ended, with a line that names it.
take_over_from() {  # "PID MARK" SAYING
  local left
  left=$(marked_processes "${1#* }")
  [[ -n "$left" ]] || return 0
  echo "$2 (pid ${1%% *}); ended $(named_processes "$left")"
  stopped_any=1
  end_marked "${1#* }" || true
}

# Ends a start under way: it stops what it started itself and gives up the
# lock. One that does not within the deadline is killed with everything it
# runs.
start_end_seconds=30
end_start() {  # PID
  local starter=$1 mark
  read -r _ _ mark 2>/dev/null <"$lock_file" || mark=""
  echo "run: ending the start under way (pid $starter)"
  stopped_any=1
  kill "$starter" 2>/dev/null
  lock_within "$start_end_seconds" && return 0
  echo "run: the start (pid $starter) did not end within $start_end_seconds s; killing it" >&2
  # shellcheck disable=SC2046
  kill -KILL $(process_tree "$starter") 2>/dev/null
  [[ -z "$mark" ]] || end_marked "$mark" || true
  lock_within 10 || { lock_still_held; return 1; }
}
