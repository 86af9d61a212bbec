# shellcheck shell=bash
# The desktop session a start finds, told from the environment the way a
# login sets it (WAYLAND_DISPLAY, XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP), and
# one line when the suite cannot do all of its work there. The driver and the
# agent find the session again by what the compositor offers, and log the
# same in more detail.

# Desktops whose compositors the suite serves: those offering the wlroots
# protocols; KDE Plasma, whose KWin grants the installed programs its input
# and window list through the desktop entries a start installs; GNOME, through
# the shell extension a start installs (the start says when a new login is
# needed for it).
served_desktops=(sway hyprland river wayfire labwc kde gnome)

# Prints the line, or nothing when the session gives the suite everything.
desktop_note() {
  local desktop=${XDG_CURRENT_DESKTOP:-} name
  if [[ -z "${WAYLAND_DISPLAY:-}" && "${XDG_SESSION_TYPE:-}" != wayland ]]; then
    [[ -n "${DISPLAY:-}" ]] && return 0
    echo "run: no desktop session here (neither WAYLAND_DISPLAY nor DISPLAY is set): keys and" \
      "mouse from the surface will reach no application and the keyset will not follow the" \
      "application in front; start the suite from a desktop session (the README says how to" \
      "try it with a virtual X display)"
    return 0
  fi
  for name in "${served_desktops[@]}"; do
    [[ "${desktop,,}" == *"$name"* ]] && return 0
  done
  echo "run: on this Wayland session (XDG_CURRENT_DESKTOP=${desktop:-unset}) the suite knows" \
    "no way in: keys and mouse from the surface will reach only X applications (through" \
    "XWayland) and the keyset will follow only them; the README's table of desktops says" \
    "how to set up each one (sway and other wlroots desktops work as they are, KDE Plasma" \
    "and GNOME once the suite is installed)"
}
