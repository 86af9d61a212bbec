"""Writes desktop entries from their templates: the login item that starts
the launcher at each login, and the entries through which KDE Plasma grants
our programs its input.

usage: login-item.py TEMPLATE PROGRAM OUTPUT [TEMPLATE PROGRAM OUTPUT ...]

Each template's @LAUNCHER@ becomes its program's path as a quoted Exec
argument of a desktop entry. Nothing is written when any path cannot be
named in one.
"""
import sys


def exec_value(program):
    # A quoted Exec argument escapes " ` $ and backslash with a backslash; the
    # value as a whole then doubles every backslash, and a literal % is
    # written %%.
    quoted = '"' + "".join("\\" + c if c in '"`$\\' else c for c in program) + '"'
    return quoted.replace("\\", "\\\\").replace("%", "%%")


arguments = sys.argv[1:]
if not arguments or len(arguments) % 3:
    sys.exit(__doc__)
entries = [arguments[i:i + 3] for i in range(0, len(arguments), 3)]
for _, program, _ in entries:
    if "\n" in program or "\r" in program:
        sys.exit(f"run: {program!r} cannot be named in a desktop entry")
for template, program, out in entries:
    with open(template) as f:
        entry = f.read().replace("@LAUNCHER@", exec_value(program))
    with open(out, "w") as f:
        f.write(entry)
