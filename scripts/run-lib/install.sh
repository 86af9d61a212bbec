# shellcheck shell=bash disable=SC2034,SC2154
# Installs what the build made, in the same layout TesselQV's own installer
# uses, into the suite's data and config folders. Sourced by the start after
# build.sh; every file is copied beside its place and renamed into it, so a
# program that still maps the old file never sees a half-written one.

install_file() {  # MODE SOURCE DESTINATION
  local folder name
  folder=$(dirname "$3")
  name=$(basename "$3")
  install -m "$1" "$2" "$folder/.$name.new"
  mv -f "$folder/.$name.new" "$3"
  echo "run: installed $3"
}

# The desktop entries the suite's programs need: the login item that starts
# the launcher at each login, and the entries through which KDE Plasma's
# compositor takes keys and clicks from, and tells the application in front
# to, only the programs they name: the MIDI server (the driver's host) and
# the agent, as TesselQV's installer writes them. KWin looks for those among
# the desktop entries of its own data folders, matched by the program's
# path, so they go into the user's applications folder also for a
# simulation, under names of their own beside an installed suite's; the list
# of what a simulation placed outside its folder (outside.sh) names them for
# its end. One Python for all: each start of one costs a loaded machine
# seconds.
install_entries() {  # SUPPORT AUTOSTART
  local support=$1 autostart=$2 applications="$data_home/applications" prefix=Tessel
  if ((simulate)); then
    prefix=TesselSimulation
    make_listed_folder "$applications"
  else
    mkdir -p "$applications"
  fi
  local grant="$root/TesselBackgrounder/KWinInputGrant.desktop.in"
  local -a written=("$autostart/TesselLauncher.desktop"
                    "$applications/${prefix}MidiServerInput.desktop"
                    "$applications/${prefix}BackgroundInput.desktop")
  local -a saying=("the login item $autostart/TesselLauncher.desktop"
                   "$applications/${prefix}MidiServerInput.desktop (KDE Plasma takes keys and clicks from midi-server)"
                   "$applications/${prefix}BackgroundInput.desktop (KDE Plasma takes keys and clicks from TesselBackground)")
  local i
  if ((simulate)); then
    for i in 1 2; do list_placed "$(dirname "${written[i]}")/.$(basename "${written[i]}").new" "${written[i]}"; done
  fi
  python3 "$run_lib/login-item.py" \
    "$root/TesselBackgrounder/TesselLauncher.desktop.in" "$support/TesselLauncher" \
      "$autostart/.TesselLauncher.desktop.new" \
    "$grant" "$support/midi-server" "$applications/.${prefix}MidiServerInput.desktop.new" \
    "$grant" "$support/TesselBackground" "$applications/.${prefix}BackgroundInput.desktop.new" 9>&- ||
    return 1
  for i in "${!written[@]}"; do
    mv -f "$(dirname "${written[i]}")/.$(basename "${written[i]}").new" "${written[i]}"
    echo "run: installed ${saying[i]}"
  done
}

install_suite() {  # DATA CONFIG
  local suite_data=$1 suite_config=$2 program
  local drivers="$suite_data/vnl/MIDI Drivers" support="$suite_data/Varnel"
  local applications="$suite_data/applications" autostart="$suite_config/autostart"
  mkdir -p "$drivers" "$support" "$applications" "$autostart"
  install_file 0755 "$plugin" "$drivers/TesselEthernetMIDIDriver.so"
  # Its version, which TesselQV's installation check compares with its own copy's.
  install_file 0644 "$plugin_info" "$drivers/TesselEthernetMIDIDriver.plist"
  # The configuration application's desktop entry gives its windows their
  # identity (signature Tesl): with it in front the driver sends the
  # surface's controls to it.
  install_file 0644 "$desktop_entry" "$applications/TesselQV.desktop"
  # The agent, its accessibility helper, its launcher and the MIDI server
  # live in the support folder; the login item starts the launcher from there
  # at each login, an agent starts the helper beside it, and one that finds
  # no MIDI server running starts the one beside it.
  for program in "$agent" "$accessibility_helper" "$launcher" "$server"; do
    install_file 0755 "$program" "$support/$(basename "$program")"
  done
  # The built-in commands the configuration application offers per editing
  # application.
  install_file 0644 "$root/app/resources/VNL_Built_In_Commands.xml" "$support/VNL_Built_In_Commands.xml"
  install_entries "$support" "$autostart"
}

# On GNOME's Wayland session nothing tells a program which window is in front
# but our GNOME Shell extension: an installation puts it into the user's own
# data folder whenever GNOME Shell is installed, made for the shell found,
# answering the MIDI server and the agent this start installs; it is enabled
# as GNOME's own tools enable it, and what the running shell makes of it is
# said with what to do. The tool does it as TesselQV's installer does; each
# of its steps has a deadline. The shell loads a new extension only at login,
# so a simulation, which changes nothing of the user's session, installs none.
install_gnome_extension() {  # DATA
  command -v gnome-shell >/dev/null || return 0
  local notes="$run_dir/gnome-extension-notes" line
  "$shell_extension_tool" "$shell_extension_variants" "$1/gnome-shell/extensions" \
    "$installed_server" "$installed_agent" 2>"$notes" 9>&- | while IFS= read -r line; do
    echo "run: $line"
  done
  while IFS= read -r line; do
    echo "run: $line" >&2
  done <"$notes"
  rm -f "$notes"
}
