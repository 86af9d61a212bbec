# shellcheck shell=bash disable=SC2154
# What a simulation puts outside its own folder (KWin's grant entries, which
# KWin reads only from the user's applications folder): each file and folder
# is listed before it is made, so that the simulation's end, --stop or the
# next start after a killed one removes exactly that and leaves the user's
# folders as they were. Sourced after folders.sh.

# A folder made with every folder above it that was missing, each listed.
make_listed_folder() {  # FOLDER
  [[ -d "$1" ]] && return 0
  make_listed_folder "$(dirname "$1")"
  list_placed "$1"
  mkdir "$1"
}

list_placed() {  # PATH...
  mkdir -p "$simulate_dir"
  printf '%s\n' "$@" >>"$simulation_placed"
}

# Removes what the list names, the last placed first: a folder only once it
# is empty, so nothing the user put there meanwhile goes.
remove_placed() {
  [[ -f "$simulation_placed" ]] || return 0
  local path
  while IFS= read -r path; do
    if [[ -d "$path" && ! -L "$path" ]]; then
      rmdir "$path" 2>/dev/null || true
    else
      rm -f "$path"
    fi
  done < <(tac "$simulation_placed")
  rm -f "$simulation_placed"
}
