#!/usr/bin/env bash
# vomek against DOSBox on the CPU benchmark programs: each program runs as a DOS program under
# vomek and under DOSBox's normal (interpreting) and dynamic (recompiling) core; each emulator's
# start-up, measured with a program that ends at once, is subtracted. Goal on every program: at
# least 6 times DOSBox's normal core and 2 times its dynamic core.
# DOSBox runs headless, flat out (cycles=fixed 2000000) and writes the program's output to a file.
set -euo pipefail
bin_dir=$(cd "${1:?usage: vomek_vs_dosbox.sh BIN_DIR}" && pwd)
programs_dir="$bin_dir/../bench/programs"
source "$(dirname "$0")/lib/dosbox.sh"
echo "== vomek against DOSBox 0.74 (normal and dynamic core), emulated instructions per second"

dosbox_available || exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dosbox_dir="$work/dosbox"
mkdir -p "$work/c"
cp "$programs_dir"/*.COM "$work/c/"
printf '\xb8\x00\x4c\xcd\x21' >"$work/c/QUIT.COM" # mov ax, 4C00h; int 21h

# One DOSBox run of a program with the given core, flat out, its output to a file.
dosbox_program_ns() {
  dosbox_ns "$1" "fixed 2000000" "$work/c" "$work/c/OUT.TXT" "$2 > OUT.TXT"
}

# Nanoseconds of one vomek run of a program.
vomek_ns() {
  local start end
  start=$(now_ns)
  (cd "$work/c" && "$bin_dir/vomek" -c -r:. "$1" </dev/null >OUT.TXT)
  end=$(now_ns)
  echo $((end - start))
}

# Start-up is what is left once the program has nothing to do.
vomek_startup=$(least_ns 5 vomek_ns QUIT.COM)
normal_startup=$(least_ns 5 dosbox_program_ns normal QUIT.COM)
dynamic_startup=$(least_ns 5 dosbox_program_ns dynamic QUIT.COM)
awk -v v="$vomek_startup" -v n="$normal_startup" -v d="$dynamic_startup" 'BEGIN {
  printf "start-up subtracted: vomek %.3f s, DOSBox normal %.3f s, DOSBox dynamic %.3f s\n", v / 1e9, n / 1e9, d / 1e9 }'

printf '%-9s %12s | %8s %9s | %9s %7s %s | %9s %7s %s\n' program instructions "vomek s" "vomek" \
  "normal" "ratio" "(>= 6) " "dynamic" "ratio" "(>= 2)"
# cpu_bench counts each program's instructions; its lines start with name and count.
"$bin_dir/cpu_bench" | while read -r name instructions _; do
  program="$name.COM"
  v=$(least_ns 5 vomek_ns "$program")
  n=$(least_ns 5 dosbox_program_ns normal "$program")
  d=$(least_ns 5 dosbox_program_ns dynamic "$program")
  awk -v name="$name" -v count="$instructions" -v v="$v" -v vs="$vomek_startup" -v n="$n" -v ns="$normal_startup" \
      -v d="$d" -v ds="$dynamic_startup" 'function net(t, s) { t = (t - s) / 1e9; return t > 0.001 ? t : 0.001 }
    BEGIN {
      v = net(v, vs); n = net(n, ns); d = net(d, ds)
      printf "%-9s %12d | %8.3f %5.0f MIPS | %4.0f MIPS %6.2fx %-7s | %4.0f MIPS %6.2fx %s\n", name, count,
             v, count / v / 1e6, count / n / 1e6, n / v, (n / v >= 6 ? "ok" : "BELOW"),
             count / d / 1e6, d / v, (d / v >= 2 ? "ok" : "BELOW")
    }'
done
