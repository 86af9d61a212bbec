#!/usr/bin/env bash
# The desktop part of scripts/run (run-lib/desktop.sh) alone: a session that
# gives the suite everything is passed in silence, one that does not is said
# in one line naming what will not work.
#
# usage: run_desktop_part_test.sh SOURCE_DIR
# shellcheck source=tests/scripts/part_fixture.sh
source "$(dirname "$0")/part_fixture.sh"
# shellcheck source=scripts/run-lib/desktop.sh
source "$lib/desktop.sh"

# WAYLAND_DISPLAY|DISPLAY|XDG_SESSION_TYPE|XDG_CURRENT_DESKTOP|what is said
cases=(
  "||x11|XFCE|no desktop session here"
  "|:0|x11|XFCE|"
  "wayland-1|:1|wayland|sway|"
  "wayland-1|:1|wayland|Hyprland|"
  "wayland-0|:0|wayland|KDE|"
  "wayland-0|:0|wayland|ubuntu:GNOME|"
  "wayland-0|:0|wayland|Weston|only X applications"
  "||wayland|Unknown|only X applications"
  "||||no desktop session here"
)
for c in "${cases[@]}"; do
  IFS='|' read -r WAYLAND_DISPLAY DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP said <<<"$c"
  export WAYLAND_DISPLAY DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP
  out=$(desktop_note)
  if [[ -z "$said" ]]; then
    [[ -z "$out" ]] || fail "$c: said \"$out\""
  else
    [[ "$out" == *"$said"* && $(wc -l <<<"$out") -eq 1 ]] || fail "$c: said \"$out\""
  fi
done
echo "ok"
