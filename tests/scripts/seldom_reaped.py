"""Runs a command as the reaper of its orphans, reaping them only when the
command ends: every orphan that ends meanwhile stays an unreaped process, as
under a container's first process that reaps seldom.

usage: seldom_reaped.py COMMAND...
"""
import ctypes
import os
import sys

PR_SET_CHILD_SUBREAPER = 36

libc = ctypes.CDLL(None, use_errno=True)
if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
    sys.exit(f"seldom_reaped: cannot become a subreaper: {os.strerror(ctypes.get_errno())}")
pid = os.fork()
if pid == 0:
    os.execvp(sys.argv[1], sys.argv[1:])
_, wait_status = os.waitpid(pid, 0)
# What has ended by now; orphans that still run go on to the system's reaper.
try:
    while os.waitpid(-1, os.WNOHANG)[0]:
        pass
except ChildProcessError:
    pass
sys.exit(128 + os.WTERMSIG(wait_status) if os.WIFSIGNALED(wait_status) else os.WEXITSTATUS(wait_status))
