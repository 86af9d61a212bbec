# shellcheck shell=bash disable=SC2016,SC2034,SC2154
# The package installation that scripts/setup begins, which nothing that ends
# scripts/setup or a start of the suite may reach: dpkg stopped halfway leaves
# packages half installed. It runs in a session of its own (no terminal's
# Ctrl-C or hang-up, no signal to a process group reaches it), apart from
# whoever began it (a SIGTERM to that is not passed on), its output in a log;
# it records its pid and, at its end, its exit status. Sourced by
# scripts/setup and scripts/run after folders.sh and processes.sh.
installation_dir="$run_dir/packages"
installation_pid_file="$installation_dir/installation.pid"
installation_log="$installation_dir/installation.log"
installation_status_file="$installation_dir/installation.status"
# Held (descriptor 8) by the one scripts/setup that looks whether an
# installation runs and begins one: two begun at the same moment would both
# install, the second emptying the first's log and taking its pid file.
installation_lock="$installation_dir/begin.lock"

lock_installation() {
  mkdir -p "$installation_dir"
  exec 8>>"$installation_lock"
  flock -n 8 && return 0
  echo "setup: another scripts/setup is checking the packages; waiting for it"
  flock 8
}

unlock_installation() { exec 8>&-; }

# The pid of the recorded installation while it runs.
installation_pid() {
  local pid started
  read -r pid started 2>/dev/null <"$installation_pid_file" || return 1
  [[ "$pid" =~ ^[0-9]+$ && ! -e "$installation_status_file" ]] || return 1
  [[ "$(start_time "$pid")" == "$started" ]] && process_runs "$pid" || return 1
  echo "$pid"
}

# The installation as it runs, root's: it records itself (pid and start time,
# written whole), then installs.
installation_script='
  echo "$$ $(cut -d" " -f22 /proc/$$/stat)" >"$1.new" && mv -f "$1.new" "$1"
  exec </dev/null >>"$2" 2>&1
  status_file=$3
  shift 3
  export DEBIAN_FRONTEND=noninteractive
  status=0
  { apt-get update -qq && apt-get install -y -qq "$@"; } || status=$?
  echo "$status" >"$status_file"'

# Begins the installation of the packages and returns once it runs on its
# own. sudo, when needed, asks for the password on the terminal first. SIGHUP
# is ignored from here on (inherited through sudo and setsid) for the moment
# before the installation has a session of its own.
installation_start_seconds=30
begin_installation() {  # PACKAGE...
  local -a as_root=()
  ((EUID == 0)) || as_root=(sudo)
  mkdir -p "$installation_dir"
  rm -f "$installation_pid_file" "$installation_status_file"
  : >"$installation_log"
  (trap '' HUP; exec "${as_root[@]}" setsid -f sh -c "$installation_script" sh \
     "$installation_pid_file" "$installation_log" "$installation_status_file" "$@" </dev/null 8>&- 9>&-)
  local deadline=$((SECONDS + installation_start_seconds))
  until [[ -s "$installation_pid_file" ]]; do
    if ((SECONDS >= deadline)); then
      echo "setup: the package installation did not start within $installation_start_seconds s" >&2
      return 1
    fi
    sleep 0.1
  done
}

# Shows the installation's output until it ends; its exit status.
follow_installation() {  # PID
  tail -n +1 -s 0.5 --pid="$1" -f "$installation_log" 2>/dev/null || true
  # tail's own end is not the installation's (its output may have gone).
  while installation_pid >/dev/null; do sleep 0.5; done
  local status
  if ! read -r status 2>/dev/null <"$installation_status_file" || [[ ! "$status" =~ ^[0-9]+$ ]]; then
    echo "setup: the package installation (pid $1) ended without saying how; see $installation_log" >&2
    return 1
  fi
  return "$status"
}
