#!/usr/bin/env bash
# Runs every benchmark built into the given bin folder and prints its figures.
set -euo pipefail
bin="${1:-build/bin}"
echo "== vomek CPU: emulated instructions and clock cycles per second of host time"
"$bin/cpu_bench"
