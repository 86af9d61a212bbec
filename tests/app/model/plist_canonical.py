"""Prints a property-list file in a canonical one-line form, as read by
Python's plistlib: every kind, every value and the order of dictionary keys
show, so that two readers of one file can be compared exactly."""

import plistlib
import struct
import sys


def canonical(value):
    if isinstance(value, bool):
        return "t" if value else "f"
    if isinstance(value, int):
        return "i%d" % value
    if isinstance(value, float):
        return "r" + struct.pack(">d", value).hex()
    if isinstance(value, str):
        return "s" + value.encode("utf-8").hex()
    if isinstance(value, bytes):
        return "d" + value.hex()
    if isinstance(value, list):
        return "[" + ",".join(canonical(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{" + ",".join(k.encode("utf-8").hex() + ":" + canonical(v)
                              for k, v in value.items()) + "}"
    raise TypeError("unexpected kind %r" % type(value))


with open(sys.argv[1], "rb") as stored:
    print(canonical(plistlib.load(stored)))
