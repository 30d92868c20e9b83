#!/usr/bin/env bash
# The Windows build under Wine against the Linux build on the CPU benchmark programs (goal: at
# least 0.8 times the Linux build's emulated instructions per second on every program). Wine adds
# nothing to code that makes no system calls, so a lower figure means the Windows build's own
# code is slower. The two builds run in turn, several rounds; each program's best round counts.
# With the Windows vomek built, whole processes too: vomek.exe under Wine against vomek on a
# CPU-bound program and on a real build, each side's start-up (a program that ends at once)
# measured apart and subtracted.
set -euo pipefail
bin_dir=$(cd "${1:?usage: vomek_windows.sh BIN_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
win_bin_dir="$bin_dir/../windows/bin"
programs_dir="$bin_dir/../bench/programs"
source "$here/lib/wine.sh"
source "$here/lib/timing.sh"
source "$here/lib/masm_project.sh"
echo "== vomek on Windows (under Wine) against the Linux build, emulated instructions per second"

wine_available "$bin_dir/../wineprefix" || exit 0
if [ ! -x "$win_bin_dir/cpu_bench.exe" ]; then
  echo "no Windows build of cpu_bench (build/windows/bin/cpu_bench.exe; make windows builds it): comparison skipped"
  exit 0
fi
goal=0.8
rounds=5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

programs=("$programs_dir"/*.COM)
win_programs=()
for program in "${programs[@]}"; do win_programs+=("$(windows_path "$program")"); done
# The first run makes the prefix, of which Wine tells on standard error: shown when it fails.
if ! wine_run "$win_bin_dir/cpu_bench.exe" "${win_programs[0]}" >/dev/null 2>"$work/wine.log"; then
  cat "$work/wine.log" >&2
  exit 1
fi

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

if [ ! -x "$win_bin_dir/vomek.exe" ]; then
  echo "no Windows build of vomek (build/windows/bin/vomek.exe; make windows builds it): whole-process comparison skipped"
  exit 0
fi
program=MULDIV.COM
drive="$work/c"
mkdir -p "$drive"
cp "$programs_dir/$program" "$drive/"
printf '\xb8\x00\x4c\xcd\x21' >"$drive/QUIT.COM" # mov ax, 4C00h; int 21h

# Each side's vomek command, and how it names a host folder.
linux_vomek() { "$bin_dir/vomek" "$@"; }
wine_vomek() { wine_run "$win_bin_dir/vomek.exe" "$@"; }
linux_folder() { printf '%s' "$1"; }
wine_folder() { windows_path "$1"; }

# Nanoseconds of one run on the given side.
quit_ns() { vomek_quit_ns "$1_vomek"; }
program_ns() {
  local start end
  start=$(now_ns)
  (cd "$drive" && "$1_vomek" -c -r:. "$program" </dev/null >/dev/null)
  end=$(now_ns)
  echo $((end - start))
}
build_ns() {
  local t
  t=$(vomek_build_ns "$("$1_folder" "$drive")" "$1_vomek")
  keep_products "$1"
  echo "$t"
}

# The least of several runs of a timing on each side, the sides in turn: prints "LINUX WINE".
least_of_sides_ns() {
  local runs=$1 timing=$2 i t best_linux="" best_wine=""
  for ((i = 0; i < runs; i++)); do
    t=$("$timing" linux)
    if [ -z "$best_linux" ] || [ "$t" -lt "$best_linux" ]; then best_linux=$t; fi
    t=$("$timing" wine)
    if [ -z "$best_wine" ] || [ "$t" -lt "$best_wine" ]; then best_wine=$t; fi
  done
  echo "$best_linux $best_wine"
}

# Prints a line of net seconds and their ratio, with the goal when one is given.
report() {
  awk -v what="$1" -v l="$2" -v w="$3" -v ls="$4" -v ws="$5" -v goal="${6:-}" 'BEGIN {
    l = (l - ls) / 1e9; w = (w - ws) / 1e9
    printf "%-20s Linux %7.3f s   Wine %7.3f s   ratio %5.2fx", what, l, w, l / w
    if (goal != "") printf "  (>= %s) %s", goal, (l / w >= goal ? "ok" : "BELOW")
    printf "\n" }'
}

read -r linux_startup wine_startup <<<"$(least_of_sides_ns 5 quit_ns)"
awk -v l="$linux_startup" -v w="$wine_startup" 'BEGIN {
  printf "whole processes, least of runs in turn; start-up subtracted: Linux %.3f s, Wine %.3f s\n", l / 1e9, w / 1e9 }'
read -r linux_program wine_program <<<"$(least_of_sides_ns 5 program_ns)"
report "$program" "$linux_program" "$wine_program" "$linux_startup" "$wine_startup" "$goal"

masm_project_ready "$here/../../shared/dosprogs" || exit 0
read -r linux_build wine_build <<<"$(least_of_sides_ns 3 build_ns)"
same_products linux wine
report "build (file work too)" "$linux_build" "$wine_build" "$linux_startup" "$wine_startup"
echo "both built the same PROJ.EXE and PROJ.COM"
