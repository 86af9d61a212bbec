"""Runs a command on a terminal of its own (a pty) and, once it has said a
given text, types Ctrl-C on that terminal or closes it, as a user would.

usage: on_terminal.py LOG TEXT ctrl-c|close SECONDS-AFTER -- COMMAND...

The command starts as a shell on a terminal starts it: the leader of the
terminal's session, in its foreground process group, with every signal at
its default (Python ignores SIGPIPE, and an ignored signal would stay ignored
in the command). A pipeline ("bash -c 'scripts/run | tee log'") runs whole
in that group, as an interactive shell's would.

The command's output goes to LOG as the terminal shows it. SECONDS-AFTER the
TEXT first appears, the action is taken. Then it waits for the command to
end: its exit status becomes this program's (128 + N for a signal N), and
"ended N.N s after the action" is written to LOG. A command that has not
ended 60 s after the action is killed and the status is 124; one that never
says TEXT within 300 s ends the same way.
"""
import os
import pty
import select
import signal
import sys
import time

ENDING_LIMIT = 60
SAYING_LIMIT = 300
CTRL_C = b"\x03"


def status_of(wait_status):
    if os.WIFSIGNALED(wait_status):
        return 128 + os.WTERMSIG(wait_status)
    return os.WEXITSTATUS(wait_status)


def main():
    log_path, text, action, after = sys.argv[1:5]
    if sys.argv[5] != "--":
        sys.exit(__doc__)
    command = sys.argv[6:]
    pid, master = pty.fork()
    if pid == 0:
        for ignored_by_python in (signal.SIGPIPE, signal.SIGXFSZ):
            signal.signal(ignored_by_python, signal.SIG_DFL)
        os.execvp(command[0], command)
    log = open(log_path, "wb", buffering=0)
    seen = b""
    said_at = None
    acted_at = None
    began = time.monotonic()
    while True:
        now = time.monotonic()
        if said_at is not None and acted_at is None and now >= said_at + float(after):
            if action == "ctrl-c":
                os.write(master, CTRL_C)
            else:
                os.close(master)
                master = None
            acted_at = now
        ended, wait_status = os.waitpid(pid, os.WNOHANG)
        if ended:
            break
        limit = acted_at + ENDING_LIMIT if acted_at is not None else began + SAYING_LIMIT
        if now > limit:
            os.killpg(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            log.write(b"\non_terminal: the command did not end in time\n")
            return 124
        if master is None:
            time.sleep(0.05)
            continue
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                data = b""
            log.write(data)
            seen += data
            if said_at is None and text.encode() in seen:
                said_at = time.monotonic()
    if master is not None:
        # What the command and the programs that relay its output said as
        # they ended: read until the last of them has let the terminal go
        # (the read then fails), bounded only for one that never does.
        drain_limit = time.monotonic() + ENDING_LIMIT
        while time.monotonic() < drain_limit:
            if not select.select([master], [], [], 0.05)[0]:
                continue
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            if not data:
                break
            log.write(data)
    if acted_at is not None:
        log.write(f"\non_terminal: ended {time.monotonic() - acted_at:.1f} s after the action\n".encode())
    return status_of(wait_status)


sys.exit(main())
