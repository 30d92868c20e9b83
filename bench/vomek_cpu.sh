#!/usr/bin/env bash
# Emulated instructions and clock cycles per second of host time on a tight-loop workload.
set -euo pipefail
bin_dir=${1:?usage: vomek_cpu.sh BIN_DIR}
echo "== vomek CPU: emulated instructions and clock cycles per second of host time, 8086 and 80286"
"$bin_dir/cpu_bench"
"$bin_dir/cpu_bench" --cpu=80286
