#!/usr/bin/env bash
# vomek against DOSBox on the CPU benchmark programs: each program runs as a DOS program under
# vomek and under DOSBox's normal (interpreting) and dynamic (recompiling) core; each emulator's
# start-up, measured with a program that ends at once, is subtracted. Goal on every program: at
# least 5 times DOSBox's normal core and 1.3 times its dynamic core.
# DOSBox runs headless, flat out (cycles=fixed 2000000) and writes the program's output to a file.
set -euo pipefail
bin_dir=$(cd "${1:?usage: vomek_vs_dosbox.sh BIN_DIR}" && pwd)
programs_dir="$bin_dir/../bench/programs"
echo "== vomek against DOSBox 0.74 (normal and dynamic core), emulated instructions per second"

if ! command -v dosbox >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "dosbox is not installed (run as root to have it installed): comparison skipped"
    exit 0
  fi
  echo "installing the Debian package dosbox"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q dosbox >/dev/null 2>&1 \
    || { apt-get update -q >/dev/null && apt-get install -y -q dosbox >/dev/null; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/c"
cp "$programs_dir"/*.COM "$work/c/"
printf '\xb8\x00\x4c\xcd\x21' >"$work/c/QUIT.COM" # mov ax, 4C00h; int 21h

now_ns() { date +%s%N; }

# Nanoseconds of one DOSBox run of a program with the given core.
dosbox_ns() {
  local core=$1 program=$2
  cat >"$work/dosbox.conf" <<EOF
[sdl]
fullscreen=false
[cpu]
core=$core
cycles=fixed 2000000
[mixer]
nosound=true
[speaker]
pcspeaker=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[autoexec]
mount c "$work/c"
c:
$program > OUT.TXT
exit
EOF
  rm -f "$work/c/OUT.TXT"
  local start end
  start=$(now_ns)
  HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 300 dosbox -conf "$work/dosbox.conf" </dev/null >"$work/dosbox.log" 2>&1
  end=$(now_ns)
  if [ ! -e "$work/c/OUT.TXT" ]; then
    echo "DOSBox did not run $program (see its log below)" >&2
    cat "$work/dosbox.log" >&2
    exit 1
  fi
  echo $((end - start))
}

# Nanoseconds of one vomek run of a program.
vomek_ns() {
  local start end
  start=$(now_ns)
  (cd "$work/c" && "$bin_dir/vomek" -c -r:. "$1" </dev/null >OUT.TXT)
  end=$(now_ns)
  echo $((end - start))
}

# The least of five runs: on a shared machine the least is the one that other work disturbed
# least. Start-up is what is left once the program has nothing to do.
least_ns() {
  local best="" t
  for _ in 1 2 3 4 5; do
    t=$("$@")
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

vomek_startup=$(least_ns vomek_ns QUIT.COM)
normal_startup=$(least_ns dosbox_ns normal QUIT.COM)
dynamic_startup=$(least_ns dosbox_ns dynamic QUIT.COM)
awk -v v="$vomek_startup" -v n="$normal_startup" -v d="$dynamic_startup" 'BEGIN {
  printf "start-up subtracted: vomek %.3f s, DOSBox normal %.3f s, DOSBox dynamic %.3f s\n", v / 1e9, n / 1e9, d / 1e9 }'

printf '%-9s %12s | %8s %9s | %9s %7s %s | %9s %7s %s\n' program instructions "vomek s" "vomek" \
  "normal" "ratio" "(>= 5) " "dynamic" "ratio" "(>= 1.3)"
# cpu_bench counts each program's instructions; its lines start with name and count.
"$bin_dir/cpu_bench" | while read -r name instructions _; do
  program="$name.COM"
  v=$(least_ns vomek_ns "$program")
  n=$(least_ns dosbox_ns normal "$program")
  d=$(least_ns dosbox_ns dynamic "$program")
  awk -v name="$name" -v count="$instructions" -v v="$v" -v vs="$vomek_startup" -v n="$n" -v ns="$normal_startup" \
      -v d="$d" -v ds="$dynamic_startup" 'function net(t, s) { t = (t - s) / 1e9; return t > 0.001 ? t : 0.001 }
    BEGIN {
      v = net(v, vs); n = net(n, ns); d = net(d, ds)
      printf "%-9s %12d | %8.3f %5.0f MIPS | %4.0f MIPS %6.2fx %-7s | %4.0f MIPS %6.2fx %s\n", name, count,
             v, count / v / 1e6, count / n / 1e6, n / v, (n / v >= 5 ? "ok" : "BELOW"),
             count / d / 1e6, d / v, (d / v >= 1.3 ? "ok" : "BELOW")
    }'
done
