#!/usr/bin/env bash
# The Windows build under Wine against the Linux build on the CPU benchmark programs (goal: at
# least 0.8 times the Linux build's emulated instructions per second on every program). Wine adds
# nothing to code that makes no system calls, so a lower figure means the Windows build's own
# code is slower. The two builds run in turn, several rounds; each program's best round counts.
set -euo pipefail
bin_dir=$(cd "${1:?usage: vomek_windows.sh BIN_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
win_bin_dir="$bin_dir/../windows/bin"
programs_dir="$bin_dir/../bench/programs"
source "$here/lib/wine.sh"
echo "== vomek on Windows (under Wine) against the Linux build, emulated instructions per second"

wine_available "$bin_dir/../wineprefix" || exit 0
if [ ! -x "$win_bin_dir/cpu_bench.exe" ]; then
  echo "no Windows build of cpu_bench (build/windows/bin/cpu_bench.exe; make windows builds it): comparison skipped"
  exit 0
fi
goal=0.8
rounds=5

programs=("$programs_dir"/*.COM)
win_programs=()
for program in "${programs[@]}"; do win_programs+=("$(windows_path "$program")"); done
wine_run "$win_bin_dir/cpu_bench.exe" "${win_programs[0]}" >/dev/null # makes the prefix on a first run

# Each round adds lines "linux NAME MIPS" and "wine NAME MIPS"; the order of the two alternates.
results=$(
  for ((round = 0; round < rounds; round++)); do
    for side in $([ $((round % 2)) -eq 0 ] && echo "linux wine" || echo "wine linux"); do
      if [ "$side" = linux ]; then
        "$bin_dir/cpu_bench" "${programs[@]}"
      else
        wine_run "$win_bin_dir/cpu_bench.exe" "${win_programs[@]}"
      fi | tr -d '\r' | awk -v side="$side" '{ print side, $1, $8 }'
    done
  done
)

awk -v goal="$goal" -v rounds="$rounds" '
  { if ($3 > best[$1, $2]) best[$1, $2] = $3; if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 } }
  END {
    printf "best of %d alternating rounds; Wine start-up is outside the timed part\n", rounds
    printf "%-9s %12s %12s %7s\n", "program", "Linux MIPS", "Wine MIPS", "ratio"
    for (i = 1; i <= n; i++) {
      name = order[i]; l = best["linux", name]; w = best["wine", name]
      printf "%-9s %12.1f %12.1f %6.2fx  (>= %s) %s\n", name, l, w, w / l, goal, (w / l >= goal ? "ok" : "BELOW")
    }
  }' <<<"$results"
