#!/usr/bin/env python3
"""Runs a command on a pseudo-terminal and types a session into it, a piece
at a time: each piece once the program has gone quiet, as a person would
after reading the prompt. Usage: at_terminal.py SESSION_FILE COMMAND...

The session file holds the pieces one a line, with \n for the Enter key:
"i5\n" is a command line, "Y" a single key answering a question. The
command's exit status is returned; its screen goes to standard output."""
import os
import pty
import select
import sys
import time

QUIET_SECONDS = 1.0      # no output for this long: the program waits for keys
START_SECONDS = 120.0    # valgrind takes a while to reach the first prompt


def read_until_quiet(master, screen, limit):
    """Reads until output has come and then stopped for QUIET_SECONDS."""
    deadline = time.monotonic() + limit
    got_some = False
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], QUIET_SECONDS)
        if not ready:
            if got_some:
                return True
            continue
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the program ended and closed the terminal
            return False
        if not chunk:
            return False
        screen.extend(chunk)
        got_some = True
    return False


def main():
    with open(sys.argv[1], encoding="ascii") as session:
        pieces = session.read().split("\n")
    command = sys.argv[2:]
    pid, master = pty.fork()
    if pid == 0:
        os.execv(command[0], command)
    screen = bytearray()
    limit = START_SECONDS
    for piece in pieces:
        if piece == "":
            continue
        if not read_until_quiet(master, screen, limit):
            break
        limit = 30.0
        os.write(master, piece.replace("\\n", "\n").encode("ascii"))
    while read_until_quiet(master, screen, 30.0):
        pass
    _, status = os.waitpid(pid, 0)
    sys.stdout.buffer.write(bytes(screen))
    return os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main())
