#!/usr/bin/env python3
"""The driver's floors, from the bottom: services/ (the interfaces the model and
the actions see), core/base/ (context, master timer, protocol and unit tables,
message pool), model/ with actions/, core/driver/ (processor, messenger,
transport and the other roads). A file includes only its own floor and those
below; the model and the actions reach the driver through the services alone,
so that a change to the processor or the messenger never reaches them.

An include is judged by the file the compiler opens for it, not by how it is
spelled: a quoted name is looked for beside the including file first, then in
the include folders in their order; a name in angle brackets in the include
folders alone. A relative path ("../../core/driver/...") or a name through
another include folder therefore counts as what it opens. Lines are read as
written: an include in a comment block or under #if 0 counts too, and an
include through a macro is refused, since the check cannot follow it.

Every source of the driver stands on one floor, and no folder holds more than
40 files directly, so that a reader finds a file by its family.

Usage: layering_check.py SOURCE_ROOT [INCLUDE_FOLDER...]: the include folders
of the driver's build, in their order (the source root when none are given)."""

import os
import re
import sys
from dataclasses import dataclass

DRIVER_FOLDER = "VNL_MIDI_Drivers"
MAX_FILES_PER_FOLDER = 40
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl", ".ipp")


@dataclass(frozen=True)
class Floor:
    level: int
    name: str
    folders: tuple
    # What a file of this floor reaches when it includes one above it.
    breach: str


FLOORS = (
    Floor(1, "services", ("services/",),
          "the service interfaces include nothing of the driver"),
    Floor(2, "base", ("core/base/",),
          "the base floor builds on the services alone"),
    Floor(3, "model and actions", ("model/", "actions/"),
          "the model and the actions reach the driver through the services alone "
          "(the event poster, the front-application observer, the processor)"),
    Floor(4, "driver", ("core/driver/",), ""),
)

INCLUDE_LINE = re.compile(r'^\s*#\s*include\b\s*(.*)$')
INCLUDE_NAME = re.compile(r'^(?:"([^"]+)"|<([^>]+)>)')


def floor_of(relative):
    for floor in FLOORS:
        if relative.startswith(floor.folders):
            return floor
    return None


def floor_label(floor):
    return f"{floor.name} floor ({', '.join(floor.folders)})"


class Resolver:
    """The file the compiler opens for an include, or None for one outside the
    project's include folders (the compiler's own headers). Folders are
    followed through their links once each, and a name is looked up once per
    folder it is looked for from."""

    def __init__(self, include_folders):
        self.include_folders = include_folders
        self.real_folders = {}
        self.opened = {}

    def real_path(self, path):
        if os.path.islink(path):
            return os.path.realpath(path)
        folder, name = os.path.split(path)
        if folder not in self.real_folders:
            self.real_folders[folder] = os.path.realpath(folder)
        return os.path.join(self.real_folders[folder], name)

    def resolve(self, name, quoted, including_folder):
        key = (name, including_folder if quoted else None)
        if key not in self.opened:
            candidates = ([including_folder] if quoted else []) + self.include_folders
            self.opened[key] = next(
                (self.real_path(os.path.join(folder, name))
                 for folder in candidates if os.path.isfile(os.path.join(folder, name))),
                None)
        return self.opened[key]


def driver_sources(driver):
    for folder, _, files in os.walk(driver):
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def check_includes(path, relative, floor, driver, resolver, findings, counts):
    folder = os.path.dirname(path)
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, start=1):
            directive = INCLUDE_LINE.match(line)
            if not directive:
                continue
            counts["includes"] += 1
            where = f"{DRIVER_FOLDER}/{relative}:{number}"
            name = INCLUDE_NAME.match(directive.group(1))
            if not name:
                findings.append(f"{where}: includes through a macro ({directive.group(1).strip()}), "
                                f"which the floors check cannot follow; name the file")
                continue
            quoted = name.group(1) is not None
            target = resolver.resolve(name.group(1) or name.group(2), quoted, folder)
            if target is None or not target.startswith(driver + os.sep):
                continue
            target_relative = target[len(driver) + 1:]
            target_floor = floor_of(target_relative)
            if target_floor is None or target_floor.level <= floor.level:
                continue
            findings.append(f"{where}: includes {DRIVER_FOLDER}/{target_relative} "
                            f"(written {name.group(0)}), on the {floor_label(target_floor)} "
                            f"above its own {floor_label(floor)}: {floor.breach}")


def check_folder_sizes(driver, findings):
    for folder, _, files in os.walk(driver):
        if len(files) > MAX_FILES_PER_FOLDER:
            relative = os.path.relpath(folder, os.path.dirname(driver))
            findings.append(f"{relative} holds {len(files)} files; at most "
                            f"{MAX_FILES_PER_FOLDER} belong in one folder")


def check(root, include_folders):
    """Every breach of the floors found under ROOT's driver, one line each, and
    the counts of files and includes read."""
    driver = os.path.realpath(os.path.join(root, DRIVER_FOLDER))
    resolver = Resolver([os.path.realpath(folder) for folder in include_folders or [root]])
    findings = []
    counts = {"files": 0, "includes": 0}
    for path in driver_sources(driver):
        counts["files"] += 1
        relative = os.path.relpath(resolver.real_path(path), driver)
        floor = floor_of(relative)
        if floor is None:
            findings.append(f"{DRIVER_FOLDER}/{relative} stands on no floor; the driver's "
                            f"sources live in {', '.join(f for fl in FLOORS for f in fl.folders)}")
            continue
        check_includes(path, relative, floor, driver, resolver, findings, counts)
    check_folder_sizes(driver, findings)
    return findings, counts


def main(arguments):
    if not arguments:
        print("usage: layering_check.py SOURCE_ROOT [INCLUDE_FOLDER...]", file=sys.stderr)
        return 2
    findings, counts = check(arguments[0], arguments[1:])
    for finding in findings:
        print(finding)
    print(f"floors: {counts['files']} files, {counts['includes']} includes, "
          f"{len(findings)} breaches")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
