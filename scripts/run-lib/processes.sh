# shellcheck shell=bash disable=SC2034,SC2154
# Processes as /proc shows them: whether one still runs and since when, which
# run a given program, a process's descendants, who holds a named port, and
# ending a set of processes within a deadline. Sourced by scripts/run and its parts; it
# needs nothing else.

# Whether the process still runs: one that has ended but is not yet reaped
# (an orphan waits for the system's first process to reap it, which some
# containers do only every few seconds) has ended.
process_runs() {  # PID
  local line
  { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
  line=${line##*) }
  [[ "${line%% *}" != Z ]]
}

# When the process started, in clock ticks since boot: a pid and its start
# time name one process, never a later one that got the same number.
start_time() {  # PID
  local line
  { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
  line=${line##*) }   # after the command name: state, parent, ...
  read -r -a line <<<"$line"
  echo "${line[19]}"
}

# The lines of "PID NAME" whose process still runs.
still_running() {  # LINES OF "PID NAME"
  local pid name
  while read -r pid name; do
    [[ -n "$pid" ]] && process_runs "$pid" && echo "$pid $name"
  done <<<"$1"
  return 0
}

# "ninja (pid 812), cc1plus (pid 840) and 12 more processes"
named_processes() {  # LINES OF "PID NAME"
  local pid name listed="" count=0 shown=6
  while read -r pid name; do
    [[ -n "$pid" ]] || continue
    count=$((count + 1))
    ((count <= shown)) && listed+="${listed:+, }$name (pid $pid)"
  done <<<"$1"
  ((count > shown)) && listed+=" and $((count - shown)) more processes"
  echo "$listed"
}

# Ends processes together: politely, then, after the polite seconds, for
# certain. A process the kernel holds (stuck in a device's driver) may outlive
# even SIGKILL: at the deadline one line names what is left, and the caller
# goes on without it.
polite_seconds=5
kill_deadline_seconds=10
end_processes() {  # LINES OF "PID NAME"
  local left=$1 killed=0 began=$SECONDS
  [[ -n "$left" ]] || return 0
  # shellcheck disable=SC2046
  kill $(cut -d' ' -f1 <<<"$left") 2>/dev/null
  while left=$(still_running "$left") && [[ -n "$left" ]]; do
    if ((SECONDS - began >= kill_deadline_seconds)); then
      echo "run: still running after $kill_deadline_seconds s, left as they are: $(named_processes "$left")" >&2
      return 1
    fi
    if ((!killed && SECONDS - began >= polite_seconds)); then
      echo "run: $(named_processes "$left") did not stop within $polite_seconds s; killing" >&2
      # shellcheck disable=SC2046
      kill -KILL $(cut -d' ' -f1 <<<"$left") 2>/dev/null
      killed=1
    fi
    sleep 0.1
  done
  return 0
}

# The processes that run the program at the given path, found by one find over
# /proc (a readlink process per entry made a run with nothing to do take half
# a minute). An ended process has no program left to show.
running_from() {  # PATH
  local program=$1 dir exe
  while IFS=$'\t' read -r dir exe; do
    if [[ "$exe" == "$program" || "$exe" == "$program (deleted)" ]]; then
      echo "${dir#/proc/}"
    fi
  done < <(find /proc -mindepth 2 -maxdepth 2 -name exe -printf '%h\t%l\n' 2>/dev/null)
}

# A process and every process below it that still runs.
process_tree() {  # PID
  local -A children=()
  local stat line pid rest parent
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    pid=${line%% *}
    rest=${line##*) }   # after the command name: state, parent, ...
    rest=${rest#* }
    parent=${rest%% *}
    children[$parent]+=" $pid"
  done
  local -a tree=("$1")
  local i=0
  while ((i < ${#tree[@]})); do
    for pid in ${children[${tree[i]}]:-}; do tree+=("$pid"); done
    i=$((i + 1))
  done
  echo "${tree[@]}"
}

# The folder of the named ports, as the programs resolve it.
port_folder() {
  if [[ "${XDG_RUNTIME_DIR:-}" == /* && -d "${XDG_RUNTIME_DIR:-}" ]]; then
    echo "$XDG_RUNTIME_DIR/vnl"
  else
    echo "/tmp/vnl-$EUID"
  fi
}

# The process that owns a named port: it holds a flock on the port's lock
# file for as long as it runs. /proc/locks names the holder by pid and the
# file by inode; the holder's open descriptors confirm the file. Only read:
# taking the lock to try it would refuse a program starting at that moment.
port_holder() {  # PORT NAME
  local lock inode pid fd
  lock="$(port_folder)/$1.lock"
  inode=$(stat -c %i "$lock" 2>/dev/null) || return 1
  for pid in $(awk -v inode="$inode" \
                 '$2 == "FLOCK" { split($6, id, ":"); if (id[3] == inode) print $5 }' /proc/locks); do
    process_runs "$pid" || continue
    for fd in /proc/"$pid"/fd/*; do
      if [[ "$fd" -ef "$lock" ]]; then
        echo "$pid"
        return 0
      fi
    done
  done
  return 1
}
