#!/usr/bin/env bash
# Zmodem throughput: one file (20 MB of random data, VYK_BENCH_MB to change) sent through
# socat's socket pairs between vyk and vyk, vyk and lrzsz, and lrzsz with itself as the
# reference. Prints MB/s and the CPU seconds per 100 MB of both programs and the relay.
set -euo pipefail
bin_dir=$(cd "${1:?usage: vyk_transfer.sh BIN_DIR}" && pwd)
megabytes=${VYK_BENCH_MB:-20}
for tool in socat sz rz; do
  if ! command -v "$tool" >/dev/null; then
    echo "vyk transfer: skipped, $tool is not installed"
    exit 0
  fi
done

python3 - "$bin_dir/vyk" "$megabytes" <<'PYTHON'
import filecmp, os, resource, shutil, subprocess, sys, tempfile, time

vyk, megabytes = sys.argv[1], int(sys.argv[2])
work = tempfile.mkdtemp(prefix="vyk-bench-")
try:
    source = os.path.join(work, "bench.bin")
    with open(source, "wb") as f:
        for _ in range(megabytes):
            f.write(os.urandom(1 << 20))
    pairs = [
        ("vyk sz -> vyk rz", f"{vyk} -q -8 sz {source}", f"{vyk} -q rz", "BENCH.BIN"),
        ("vyk sz -> lrzsz rz", f"{vyk} -q -8 sz {source}", "rz -q", "bench.bin"),
        ("lrzsz sz -> vyk rz", f"sz -q -8 {source}", f"{vyk} -q rz", "BENCH.BIN"),
        ("lrzsz sz -> lrzsz rz", f"sz -q -8 {source}", "rz -q", "bench.bin"),
    ]
    env = dict(os.environ, VYK_COM2="-")
    for label, sender, receiver, stored in pairs:
        into = tempfile.mkdtemp(dir=work)
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        subprocess.run(["socat", f"EXEC:{sender}", f"EXEC:{receiver}"], cwd=into, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        seconds = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        ok = filecmp.cmp(source, os.path.join(into, stored), shallow=False) if os.path.exists(os.path.join(into, stored)) else False
        print(f"vyk transfer {megabytes} MB, {label:22s}: {megabytes / seconds:8.1f} MB/s, "
              f"{cpu * 100 / megabytes:6.2f} CPU s per 100 MB{'' if ok else '  (FILE DIFFERS)'}")
        shutil.rmtree(into)
finally:
    shutil.rmtree(work)
PYTHON
