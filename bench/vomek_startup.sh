#!/usr/bin/env bash
# Start-up cost of vomek: a trivial .COM that stops at once, from the shell command to its exit.
# A DOS tool run from a script many times should not wait for the emulator (goal: under 10 ms).
set -euo pipefail
bin_dir=$(cd "${1:?usage: vomek_startup.sh BIN_DIR}" && pwd)
program="$bin_dir/../dos/HALT.COM"
runs=200
goal_us=10000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/"
cd "$work"
"$bin_dir/vomek" -r:. HALT.COM   # warm the caches once

start=$(date +%s%N)
for ((i = 0; i < runs; i++)); do
  "$bin_dir/vomek" -r:. HALT.COM
done
end=$(date +%s%N)

per_run_us=$(( (end - start) / runs / 1000 ))
verdict=ok
[ "$per_run_us" -lt "$goal_us" ] || verdict="SLOWER THAN THE ${goal_us} us GOAL"
printf 'vomek start-up (trivial .COM, %d runs): %d us per run  [%s]\n' "$runs" "$per_run_us" "$verdict"
