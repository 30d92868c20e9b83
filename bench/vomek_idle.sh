#!/usr/bin/env bash
# A DOS program waiting for a key must leave the host idle (goal: under 5% of one core over
# 10 seconds), and a key typed must reach it quickly (goal: under 30 ms). vomek runs on a
# pseudo-terminal, as it would in a terminal window, with programs that wait through the int 16h
# status poll, the int 16h read-key wait, and the DOS waits of int 21h 01h and 0Bh/08h.
set -euo pipefail
bin_dir=$(cd "${1:?usage: vomek_idle.sh BIN_DIR}" && pwd)
dos_dir="$bin_dir/../dos"
idle_seconds=${VOMEK_IDLE_SECONDS:-10}

python3 - "$bin_dir/vomek" "$dos_dir" "$idle_seconds" <<'PYTHON'
import os, pty, select, sys, time

vomek, dos_dir, idle_seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
ticks = os.sysconf("SC_CLK_TCK")

def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks

def read_until(fd, text, timeout):
    seen, deadline = b"", time.monotonic() + timeout
    while text not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        seen += os.read(fd, 4096)
    return time.monotonic()

def measure(program, steps):
    """Per step: the CPU used while the program waits, then the time its answer to a key takes."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(dos_dir)
        os.execv(vomek, [vomek, "-c", program])
    time.sleep(0.5)                       # start-up is not idling
    results = []
    for label, keys, expected in steps:
        before = cpu_seconds(pid)
        time.sleep(idle_seconds)
        busy = (cpu_seconds(pid) - before) / idle_seconds * 100
        sent = time.monotonic()
        os.write(fd, keys)
        arrived = read_until(fd, expected, 5)
        results.append((label, busy, (arrived - sent) * 1000 if arrived else float("inf")))
    os.waitpid(pid, 0)
    os.close(fd)
    return results

runs = (("KBD_ECHO.COM", [("int 16h status poll", b"abc", b"2E63")]),
        ("KBD_WAIT.COM", [("int 16h read-key wait", b"a", b"1E61")]),
        ("KBD_DOS_WAIT.COM", [("int 21h 01h", b"a", b"a61"), ("int 21h 0Bh poll, then 08h", b"b", b"62")]))
for program, steps in runs:
    for label, busy, latency in measure(program, steps):
        cpu_verdict = "ok" if busy < 5 else "ABOVE THE 5% GOAL"
        key_verdict = "ok" if latency < 30 else "ABOVE THE 30 ms GOAL"
        print(f"vomek idle, {label}: {busy:.1f}% of one core over {idle_seconds:g} s  [{cpu_verdict}]")
        print(f"vomek key latency, {label}: {latency:.1f} ms  [{key_verdict}]")
PYTHON
