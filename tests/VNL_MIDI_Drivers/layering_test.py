#!/usr/bin/env python3
"""The driver's floors hold on the tree as it stands, and every way of reaching
a floor above that compiles is caught on a copy of the driver: a relative
path, a name from the root in angle brackets, a name through another include
folder, a file outside the floors, an include through a macro.

Usage: layering_test.py SOURCE_ROOT [INCLUDE_FOLDER...] (the include folders
of the driver's build, in their order)."""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layering_check  # noqa: E402

DRIVER = layering_check.DRIVER_FOLDER
ROOT = ""
INCLUDE_FOLDERS = []

# (what the case shows, file of the driver, line appended to it, further
# include folder under the copy's driver or None, what the finding says or
# None for an include that is allowed)
CASES = [
    ("a model file reaching the processor by a relative path",
     "model/controls/VNL_DriverFaderControl.h",
     '#include "../../core/driver/processor/VNL_IOProcessor.h"', None,
     "includes VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h "
     '(written "../../core/driver/processor/VNL_IOProcessor.h"), on the driver floor '
     "(core/driver/) above its own model and actions floor (model/, actions/)"),
    ("an action reaching the messenger from the root in angle brackets",
     "actions/keys/VNL_DriverKeySequenceAction.h",
     "#include <VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h>", None,
     "includes VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h "
     "(written <VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h>), on the driver "
     "floor (core/driver/) above its own model and actions floor (model/, actions/)"),
    ("an action reaching the processor through another include folder",
     "actions/midi/VNL_DriverMIDIAction.cpp",
     '#include "driver/processor/VNL_IOProcessor.h"', "core",
     "on the driver floor (core/driver/) above its own model and actions floor"),
    ("a service interface including the base floor",
     "services/EditorLink.h",
     '#include "../core/base/context/DriverContext.h"', None,
     "on the base floor (core/base/) above its own services floor (services/): "
     "the service interfaces include nothing of the driver"),
    ("the base floor including the model",
     "core/base/protocol/ControlEvent.h",
     '#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"', None,
     "on the model and actions floor (model/, actions/) above its own base floor"),
    ("an include the check cannot follow",
     "model/keysets/VNL_DriverKeyset.h",
     "#include VNL_PROCESSOR_HEADER", None,
     "includes through a macro (VNL_PROCESSOR_HEADER)"),
    ("the same floor by a relative path",
     "model/controls/VNL_DriverFaderControl.h",
     '#include "../keysets/VNL_DriverKeyset.h"', None, None),
    ("a lower floor in angle brackets",
     "actions/keys/VNL_DriverKeySequenceAction.h",
     "#include <VNL_MIDI_Drivers/services/EditorLink.h>", None, None),
    ("the driver floor building on the model",
     "core/driver/messaging/VNL_Messenger.h",
     '#include "../../../model/VNL_DriverModelData.h"', None, None),
    ("a quoted name the project does not hold",
     "model/controls/VNL_DriverFaderControl.h",
     '#include "cstdint"', None, None),
]


class DriverLayeringTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="driver-floors-")
        cls.copy = cls.scratch.name
        shutil.copytree(os.path.join(ROOT, DRIVER), os.path.join(cls.copy, DRIVER))
        # The build's include folders, the source root's moved onto the copy.
        cls.copy_includes = [
            os.path.join(cls.copy, os.path.relpath(folder, ROOT))
            if os.path.realpath(folder).startswith(os.path.realpath(ROOT)) else folder
            for folder in INCLUDE_FOLDERS]

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def driver_path(self, relative):
        return os.path.join(self.copy, DRIVER, relative)

    def test_the_tree_keeps_its_floors(self):
        started = time.monotonic()
        findings, counts = layering_check.check(ROOT, INCLUDE_FOLDERS)
        elapsed = time.monotonic() - started
        print(f"floors: {counts['files']} files, {counts['includes']} includes "
              f"checked in {elapsed * 1000:.0f} ms", file=sys.stderr)
        self.assertEqual(findings, [])
        self.assertGreater(counts["includes"], 0)

    def test_includes_are_judged_by_the_file_they_open(self):
        for what, relative, line, extra_folder, expected in CASES:
            with self.subTest(what):
                path = self.driver_path(relative)
                with open(path, encoding="utf-8") as source:
                    original = source.read()
                try:
                    with open(path, "a", encoding="utf-8") as source:
                        source.write(line + "\n")
                    folders = self.copy_includes + (
                        [self.driver_path(extra_folder)] if extra_folder else [])
                    findings, _ = layering_check.check(self.copy, folders)
                finally:
                    with open(path, "w", encoding="utf-8") as source:
                        source.write(original)
                if expected is None:
                    self.assertEqual(findings, [])
                    continue
                where = f"{DRIVER}/{relative}:{original.count(chr(10)) + 1}: "
                self.assertEqual(len(findings), 1, findings)
                self.assertTrue(findings[0].startswith(where), findings[0])
                self.assertIn(expected, findings[0])

    def test_every_source_stands_on_a_floor(self):
        stray = self.driver_path("util/Helper.h")
        os.makedirs(os.path.dirname(stray))
        try:
            with open(stray, "w", encoding="utf-8") as source:
                source.write("#pragma once\n")
            findings, _ = layering_check.check(self.copy, self.copy_includes)
        finally:
            shutil.rmtree(os.path.dirname(stray))
        self.assertEqual(len(findings), 1, findings)
        self.assertIn(f"{DRIVER}/util/Helper.h stands on no floor", findings[0])

    def test_a_folder_holds_at_most_forty_files(self):
        crowded = self.driver_path("actions/crowded")
        os.makedirs(crowded)
        try:
            for index in range(layering_check.MAX_FILES_PER_FOLDER + 1):
                with open(os.path.join(crowded, f"Action{index}.h"), "w") as source:
                    source.write("#pragma once\n")
            findings, _ = layering_check.check(self.copy, self.copy_includes)
        finally:
            shutil.rmtree(crowded)
        self.assertEqual(findings, [f"{DRIVER}/actions/crowded holds 41 files; "
                                    "at most 40 belong in one folder"])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: layering_test.py SOURCE_ROOT [INCLUDE_FOLDER...]")
    ROOT = os.path.abspath(sys.argv[1])
    INCLUDE_FOLDERS = sys.argv[2:] or [ROOT]
    unittest.main(argv=sys.argv[:1], verbosity=2)
