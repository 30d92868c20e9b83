#!/usr/bin/env bash
# Zmodem throughput: one file of random data (200 MB; VYK_BENCH_MB to change) sent over a
# socket pair between vyk and vyk, vyk and lrzsz, and lrzsz with itself as the reference. Each
# pair runs VYK_BENCH_RUNS times (5), in rounds of all pairs; the fastest run counts, so that
# other work on the machine weighs less. Prints MB/s, the CPU seconds per 100 MB of both
# programs, and each pair's speed against the lrzsz pair.
#
# Then the terminal line: a file of VYK_BENCH_TERMINAL_MB (3) MB with one side on a pseudo
# terminal that is its controlling terminal (as `sz` or `rz` typed in a remote session), through
# the test suite's relay, against lrzsz and zmodem.js (when scripts/deps.sh installed it). Prints
# the best wall time, the time against lrzsz in the same role, and the errors in vyk's log
# (resend requests seen or sent).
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

here=$(cd "$(dirname "$0")" && pwd)
python3 - "$bin_dir/vyk" "$megabytes" "$runs" "${VYK_BENCH_TERMINAL_MB:-3}" "$bin_dir/../tests/fault_relay" \
  "$here/../vyk/tests/tools/zmodem_peer.js" "${XDG_CACHE_HOME:-$HOME/.cache}/vyk-tests/node/node_modules" <<'PYTHON'
import filecmp, os, re, resource, shutil, socket, subprocess, sys, tempfile, time

vyk, megabytes, runs, terminal_mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
relay, zmodem_peer, zmodem_modules = sys.argv[5:8]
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


def on_terminal(side, sender, receiver, into):
    """One transfer with `side` ("a": the sender, "b": the receiver) on a controlling terminal;
    returns wall seconds and the errors in vyk's log."""
    log = os.path.join(into, "dsz.log")
    env = dict(os.environ, VYK_COM2="-", DSZLOG=log, NODE_PATH=zmodem_modules)
    start = time.monotonic()
    # No timeout here (the relay has its own): waiting with one polls, in steps of up to 50 ms.
    subprocess.run([relay, "--timeout", "600", "--terminal", side, "--", *sender, "--", *receiver],
                   cwd=into, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.monotonic() - start
    errors = 0
    if os.path.exists(log):
        with open(log) as f:
            errors = sum(int(m.group(1)) for m in re.finditer(r" (\d+) errors ", f.read()))
        os.remove(log)
    return seconds, errors


def terminal_figures():
    source = os.path.join(work, "term.bin")
    with open(source, "wb") as f:
        f.write(os.urandom(terminal_mb << 20))
    sz, rz = ["sz", "-q", source], ["rz", "-q"]
    vyk_sz, vyk_rz = [vyk, "-q", "sz", source], [vyk, "-q", "rz"]
    # label, terminal side, sender, receiver, stored name, the lrzsz pair in the same roles
    pairs = [
        ("vyk sz (terminal) -> lrzsz rz", "a", vyk_sz, rz, "term.bin", "lrzsz sz (terminal) -> lrzsz rz"),
        ("lrzsz sz (terminal) -> lrzsz rz", "a", sz, rz, "term.bin", None),
        ("lrzsz sz -> vyk rz (terminal)", "b", sz, vyk_rz, "TERM.BIN", "lrzsz sz -> lrzsz rz (terminal)"),
        ("lrzsz sz -> lrzsz rz (terminal)", "b", sz, rz, "term.bin", None),
    ]
    if shutil.which("node") and os.path.exists(os.path.join(zmodem_modules, "zmodem.js")):
        js_rz, js_sz = ["node", zmodem_peer, "receive", "."], ["node", zmodem_peer, "send", source]
        pairs += [
            ("vyk sz (terminal) -> zmodem.js", "a", vyk_sz, js_rz, "term.bin", "lrzsz sz (terminal) -> zmodem.js"),
            ("lrzsz sz (terminal) -> zmodem.js", "a", sz, js_rz, "term.bin", None),
            ("zmodem.js -> vyk rz (terminal)", "b", js_sz, vyk_rz, "TERM.BIN", "zmodem.js -> lrzsz rz (terminal)"),
            ("zmodem.js -> lrzsz rz (terminal)", "b", js_sz, rz, "term.bin", None),
        ]
    else:
        print("vyk transfer on a terminal: zmodem.js pairs skipped, zmodem.js is not installed (scripts/deps.sh)")
    best = {}
    intact = {label: True for label, *_ in pairs}
    errors = {label: 0 for label, *_ in pairs}
    for _ in range(runs):
        for label, side, sender, receiver, stored, _reference in pairs:
            into = tempfile.mkdtemp(dir=work)
            seconds, errs = on_terminal(side, sender, receiver, into)
            received = os.path.join(into, stored)
            intact[label] = intact[label] and os.path.exists(received) and filecmp.cmp(source, received, shallow=False)
            errors[label] += errs
            shutil.rmtree(into)
            best[label] = min(best.get(label, seconds), seconds)
    for label, *_rest, reference in pairs:
        against = f"{best[label] / best[reference]:5.2f}x lrzsz in the same role" if reference else "reference"
        vyk_errors = f", {errors[label]} errors in vyk's log over {runs} runs" if "vyk" in label else ""
        print(f"vyk transfer {terminal_mb} MB on a terminal, {label:33s}: {best[label] * 1000:7.1f} ms, {against}"
              f"{vyk_errors}{'' if intact[label] else '  (FILE DIFFERS)'}")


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
    terminal_figures()
finally:
    shutil.rmtree(work)
PYTHON
