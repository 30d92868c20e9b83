#!/usr/bin/env bash
# Zmodem on a deep, noisy line: the fault relay holds 1 MB in flight each way and damages one
# byte in 10,000 each way, with a fixed seed per case. Each pair (lrzsz with itself as the
# reference, vyk with lrzsz either way, vyk with vyk) sends one file of random data
# (VYK_DEEP_MB, 1 MB) for each of VYK_DEEP_SEEDS seeds (6); every case runs VYK_DEEP_RUNS times
# (2) and the better run counts, as one run of a seed varies with timing. The four pairs of a
# case run at the same time, so that a busy spell of the machine meets them alike. Prints each
# case, then per pair the total time over the cases lrzsz finishes, against the goals: within
# 1.2 times the lrzsz pair's total, and no case over twice the lrzsz pair's time.
set -euo pipefail
bin_dir=$(cd "${1:?usage: vyk_deep_line.sh BIN_DIR}" && pwd)
relay=$bin_dir/../tests/fault_relay
for tool in sz rz; do
  if ! command -v "$tool" >/dev/null; then
    echo "vyk deep line: skipped, $tool (lrzsz) is not installed"
    exit 0
  fi
done
if [ ! -x "$relay" ]; then
  echo "vyk deep line: skipped, the fault relay is not built ($relay)"
  exit 0
fi

python3 - "$bin_dir/vyk" "$relay" "${VYK_DEEP_MB:-1}" "${VYK_DEEP_SEEDS:-6}" "${VYK_DEEP_RUNS:-2}" <<'PYTHON'
import concurrent.futures, filecmp, os, random, shutil, subprocess, sys, tempfile, time

vyk, relay, megabytes, seeds, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
timeout = 150
work = tempfile.mkdtemp(prefix="vyk-deep-")
pairs = [
    ("sz -> rz", ["sz", "-q"], ["rz", "-q"], "deep.bin"),
    ("sz -> vyk rz", ["sz", "-q"], [vyk, "-q", "rz"], "DEEP.BIN"),
    ("vyk sz -> rz", [vyk, "-q", "sz"], ["rz", "-q"], "deep.bin"),
    ("vyk sz -> vyk rz", [vyk, "-q", "sz"], [vyk, "-q", "rz"], "DEEP.BIN"),
]
reference = pairs[0][0]


def transfer(source, seed, sender, receiver, stored):
    """One run through the relay; returns (intact, wall seconds)."""
    into = tempfile.mkdtemp(dir=work)
    args = [relay, "--timeout", str(timeout), "--seed", str(seed), "--error-rate", "10000",
            "--buffer-bytes", str(1 << 20), "--", *sender, source, "--", *receiver]
    env = dict(os.environ, VYK_COM2="-", TZ="UTC")
    start = time.monotonic()
    subprocess.run(args, cwd=into, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=timeout + 30)
    seconds = time.monotonic() - start
    received = os.path.join(into, stored)
    intact = os.path.exists(received) and filecmp.cmp(source, received, shallow=False)
    shutil.rmtree(into)
    return intact, seconds


try:
    best = {}   # (pair, seed) -> seconds of the better intact run, or None
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(pairs)) as pool:
        for seed in range(1, seeds + 1):
            source = os.path.join(work, f"seed{seed}", "deep.bin")
            os.makedirs(os.path.dirname(source))
            with open(source, "wb") as f:
                f.write(random.Random(seed + 100).randbytes(megabytes << 20))
            for _ in range(runs):
                futures = {label: pool.submit(transfer, source, seed, sender, receiver, stored)
                           for label, sender, receiver, stored in pairs}
                for label, future in futures.items():
                    intact, seconds = future.result()
                    if intact and (best.get((label, seed)) is None or seconds < best[(label, seed)]):
                        best[(label, seed)] = seconds
                    best.setdefault((label, seed), None)

    def shown(seconds):
        return "failed" if seconds is None else f"{seconds:6.2f} s"

    print(f"vyk deep line, {megabytes} MB per case, better of {runs} runs:")
    for seed in range(1, seeds + 1):
        print(f"  seed {seed}: " + ", ".join(f"{label} {shown(best[(label, seed)])}" for label, *_ in pairs))
    finished = [seed for seed in range(1, seeds + 1) if best[(reference, seed)] is not None]
    lrzsz_total = sum(best[(reference, seed)] for seed in finished)
    print(f"vyk deep line, {reference:16s}: {lrzsz_total:7.2f} s over the {len(finished)} of {seeds} seeds it finishes")
    for label, *_ in pairs[1:]:
        times = [best[(label, seed)] for seed in finished]
        if None in times:
            failed = [seed for seed in finished if best[(label, seed)] is None]
            print(f"vyk deep line, {label:16s}: FAILED on seed(s) {failed}, which lrzsz finishes")
            continue
        total = sum(times)
        worst = max(best[(label, seed)] / best[(reference, seed)] for seed in finished)
        met = total <= 1.2 * lrzsz_total and worst <= 2
        print(f"vyk deep line, {label:16s}: {total:7.2f} s, {total / lrzsz_total:5.2f}x the lrzsz pair "
              f"(goal 1.2x), worst seed {worst:5.2f}x (goal 2x){'' if met else '  (GOAL MISSED)'}")
finally:
    shutil.rmtree(work)
PYTHON
