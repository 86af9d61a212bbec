"""Writes a desktop entry from its template: the login item that starts the
launcher at each login, and the entries through which KDE Plasma grants our
programs its input.

usage: login-item.py TEMPLATE PROGRAM OUTPUT

The template's @LAUNCHER@ becomes the program's path as a quoted Exec
argument of a desktop entry.
"""
import sys

template, launcher, out = sys.argv[1:]
if "\n" in launcher or "\r" in launcher:
    sys.exit(f"run: {launcher!r} cannot be named in a desktop entry")
# A quoted Exec argument escapes " ` $ and backslash with a backslash; the value
# as a whole then doubles every backslash, and a literal % is written %%.
quoted = '"' + "".join("\\" + c if c in '"`$\\' else c for c in launcher) + '"'
value = quoted.replace("\\", "\\\\").replace("%", "%%")
with open(template) as f:
    entry = f.read().replace("@LAUNCHER@", value)
with open(out, "w") as f:
    f.write(entry)
