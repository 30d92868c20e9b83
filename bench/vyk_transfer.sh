#!/usr/bin/env bash
# Zmodem throughput: one file of random data (200 MB; VYK_BENCH_MB to change) sent over a
# socket pair between vyk and vyk, vyk and lrzsz, and lrzsz with itself as the reference. Each
# pair runs VYK_BENCH_RUNS times (5), in rounds of all pairs; the fastest run counts, so that
# other work on the machine weighs less. Prints MB/s, the CPU seconds per 100 MB of both
# programs, and each pair's speed against the lrzsz pair.
set -euo pipefail
bin_dir=$(cd "${1:?usage: vyk_transfer.sh BIN_DIR}" && pwd)
megabytes=${VYK_BENCH_MB:-200}
runs=${VYK_BENCH_RUNS:-5}
for tool in sz rz; do
  if ! command -v "$tool" >/dev/null; then
    echo "vyk transfer: skipped, $tool (lrzsz) is not installed"
    exit 0
  fi
done

python3 - "$bin_dir/vyk" "$megabytes" "$runs" <<'PYTHON'
import filecmp, os, resource, shutil, socket, subprocess, sys, tempfile, time

vyk, megabytes, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
work = tempfile.mkdtemp(prefix="vyk-bench-")


def transfer(sender, receiver, into):
    """One transfer over a fresh socket pair; returns wall seconds and CPU seconds of both."""
    ours, theirs = socket.socketpair()
    env = dict(os.environ, VYK_COM2="-")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    quiet = dict(stderr=subprocess.DEVNULL, cwd=into, env=env)
    send = subprocess.Popen(sender, stdin=ours, stdout=ours, **quiet)
    receive = subprocess.Popen(receiver, stdin=theirs, stdout=theirs, **quiet)
    ours.close()
    theirs.close()
    for process in (send, receive):
        process.wait(timeout=600)
    seconds = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return seconds, cpu


try:
    source = os.path.join(work, "bench.bin")
    with open(source, "wb") as f:
        for _ in range(megabytes):
            f.write(os.urandom(1 << 20))
    pairs = [
        ("vyk sz -> vyk rz", [vyk, "-q", "-8", "sz", source], [vyk, "-q", "rz"], "BENCH.BIN"),
        ("vyk sz -> lrzsz rz", [vyk, "-q", "-8", "sz", source], ["rz", "-q"], "bench.bin"),
        ("lrzsz sz -> vyk rz", ["sz", "-q", "-8", source], [vyk, "-q", "rz"], "BENCH.BIN"),
        ("lrzsz sz -> lrzsz rz", ["sz", "-q", "-8", source], ["rz", "-q"], "bench.bin"),
    ]
    # Rounds of one run of each pair, so that a busy spell of the machine hits all pairs alike.
    best = {label: None for label, *_ in pairs}
    intact = {label: True for label, *_ in pairs}
    for _ in range(runs):
        for label, sender, receiver, stored in pairs:
            into = tempfile.mkdtemp(dir=work)
            seconds, cpu = transfer(sender, receiver, into)
            received = os.path.join(into, stored)
            intact[label] = intact[label] and os.path.exists(received) and filecmp.cmp(source, received, shallow=False)
            shutil.rmtree(into)
            if best[label] is None or seconds < best[label][0]:
                best[label] = (seconds, cpu)
    results = {label: (megabytes / seconds, cpu * 100 / megabytes, intact[label])
               for label, (seconds, cpu) in best.items()}
    reference = results["lrzsz sz -> lrzsz rz"][0]
    for label, (rate, cpu, intact) in results.items():
        print(f"vyk transfer {megabytes} MB, {label:22s}: {rate:8.1f} MB/s, {cpu:6.2f} CPU s per 100 MB, "
              f"{rate / reference:5.2f}x the lrzsz pair{'' if intact else '  (FILE DIFFERS)'}")
finally:
    shutil.rmtree(work)
PYTHON
