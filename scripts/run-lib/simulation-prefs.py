"""Writes the simulated suite's preferences, pointed at the unit simulator.

usage: simulation-prefs.py USER_PREFERENCES SIMULATION_PREFERENCES PORT

A copy of the user's (their keysets), made once: the simulation's own file,
once there, is kept with what the user changed while simulating. The user's
file is only read, so a later plain scripts/run finds the real unit.
"""
import os
import plistlib
import sys
import tempfile

user_path, path, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
prefs = {}
source = path if os.path.exists(path) else user_path
if os.path.exists(source):
    try:
        with open(source, "rb") as f:
            prefs = plistlib.load(f)
        if not isinstance(prefs, dict):
            raise ValueError("its root is not a dictionary")
        if source == user_path:
            print(f"run: the simulation starts from a copy of {user_path}")
    except Exception as error:
        print(f"run: {source} is not a readable property list ({error}); the simulation starts without it")
        prefs = {}
prefs["VNLIPAdr"] = "127.0.0.1"
prefs["VNLEnetPrt"] = port
fd, temp = tempfile.mkstemp(prefix=".com.varnel.TesselQV.", dir=os.path.dirname(path))
with os.fdopen(fd, "wb") as f:
    plistlib.dump(prefs, f, fmt=plistlib.FMT_XML)
    f.flush()
    os.fsync(f.fileno())
os.replace(temp, path)
print(f"run: simulation preferences {path}: VNLIPAdr = 127.0.0.1, VNLEnetPrt = {port}")
