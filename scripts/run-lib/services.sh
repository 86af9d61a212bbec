# shellcheck shell=bash disable=SC2034
# The services scripts/run starts: the one list that the build, the start,
# the stop, the status and the tests read. Sourced first by scripts/run; it
# needs nothing else.
#
# A line a service, in the order a stop ends them: its name (that of its pid
# file), the program as the kernel names it (the first 15 characters are
# compared), the build target that makes it ("-": the system's own) and when
# it runs: "always", "simulated" (with --simulate) or "without-a-bus" (when
# the environment has no session bus).
service_table=(
  "TesselQV          TesselQV          TesselQV          always"
  "TesselBackground  TesselBackground  TesselBackground  always"
  "midi-server       midi-server       midi-server       always"
  "unit_simulator    unit_simulator    unit_simulator    simulated"
  "session-bus       dbus-daemon       -                 without-a-bus"
)

# The names, a line each; with WHEN given, only those that run then.
services() {  # [WHEN...]
  local line name program target when
  for line in "${service_table[@]}"; do
    read -r name program target when <<<"$line"
    (($#)) && [[ " $* " != *" $when "* ]] && continue
    echo "$name"
  done
  return 0
}

service_field() {  # NAME FIELD-NUMBER
  local line fields
  for line in "${service_table[@]}"; do
    read -r -a fields <<<"$line"
    if [[ "${fields[0]}" == "$1" ]]; then
      echo "${fields[$2]}"
      return 0
    fi
  done
  return 1
}

service_program() { service_field "$1" 1; }  # NAME
service_when() { service_field "$1" 3; }  # NAME

# The build targets of the services a start runs.
service_targets() {  # SIMULATE
  local name target
  local -a when=(always)
  (($1)) && when+=(simulated)
  for name in $(services "${when[@]}"); do
    target=$(service_field "$name" 2)
    [[ "$target" == - ]] || echo "$target"
  done
}
