# shellcheck shell=bash disable=SC2034,SC2154
# Where the suite and scripts/run keep their files, with the XDG folders as
# the programs resolve them: an absolute setting, else the default. Sourced
# by scripts/run and scripts/setup before the parts that use these names.

xdg_dir() {  # VALUE DEFAULT-UNDER-HOME
  local value=$1 fallback=$2
  if [[ "$value" == /* ]]; then echo "$value"; else echo "$HOME/$fallback"; fi
}
config_home=$(xdg_dir "${XDG_CONFIG_HOME:-}" .config)
data_home=$(xdg_dir "${XDG_DATA_HOME:-}" .local/share)
state_home=$(xdg_dir "${XDG_STATE_HOME:-}" .local/state)
run_dir="$state_home/vnl"
logs_dir="$run_dir/log"
simulate_dir="$run_dir/simulate"
sim_input="$simulate_dir/unit-input"
prefs_name="com.varnel.TesselQV.plist"
prefs_file="$config_home/$prefs_name"

# The user's own agent and the MIDI server beside it, which that agent starts
# when it finds none running.
user_support="$data_home/Varnel"
user_agent="$user_support/TesselBackground"
user_server="$user_support/midi-server"
user_launcher="$user_support/TesselLauncher"
# Set when a start stopped the agent the user's login item had started, or
# by the user's launcher when it found another copy of the agent (a
# simulation's) in its place: for a simulation, --stop starts the user's
# agent again; any start that does not reach its end does so on its way out.
resume_marker="$run_dir/resume-agent"

# The simulated suite's own folders, and what runs from there.
simulated_config="$simulate_dir/config"
simulated_data="$simulate_dir/data"
simulated_agent="$simulated_data/Varnel/TesselBackground"
# Where TesselQV's installer records a MIDI server it restarted in a simulation.
simulated_state_dir="$simulate_dir/state/vnl"
# The list of what a simulation put outside its folder (outside.sh).
simulation_placed="$simulate_dir/placed-outside"
