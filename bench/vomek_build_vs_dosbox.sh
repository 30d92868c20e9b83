#!/usr/bin/env bash
# vomek against DOSBox's dynamic core on a real build (NMAKE, MASM, LINK and EXE2BIN over the
# generated project of lib/masm_project.sh). Both emulators build it from scratch several times;
# the least time of each counts, start-up (a program that ends at once) subtracted. Both must
# build the same .EXE and .COM, byte for byte. Goal: at least 2.5 times DOSBox's dynamic core.
set -euo pipefail
bin_dir=$(cd "${1:?usage: vomek_build_vs_dosbox.sh BIN_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/dosbox.sh"
source "$here/lib/masm_project.sh"
echo "== vomek against DOSBox 0.74 (dynamic core, cycles=max) on a real build: NMAKE, MASM over generated modules, LINK, EXE2BIN"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
masm_project_ready "$here/../../shared/dosprogs" || exit 0
dosbox_available || exit 0
dosbox_dir="$work/dosbox"

dosbox_quit_ns() { dosbox_ns dynamic max "$drive" "$drive/QUIT.TXT" 'QUIT > QUIT.TXT'; }

dosbox_build_ns() {
  remove_products
  dosbox_ns dynamic max "$drive" "$proj/BUILD.TXT" 'set PATH=C:\TOOLS;Z:\' 'set COMSPEC=C:\TOOLS\COMMAND.COM' \
    'set INIT=C:\TOOLS' 'cd \PROJ' 'C:\TOOLS\NMAKE > BUILD.TXT'
}

runs=3
vomek_startup=$(least_ns 5 vomek_quit_ns "$bin_dir/vomek")
vomek_build=$(least_ns "$runs" vomek_build_ns "$drive" "$bin_dir/vomek")
keep_products vomek
dosbox_startup=$(least_ns 5 dosbox_quit_ns)
dosbox_build=$(least_ns "$runs" dosbox_build_ns)
keep_products dosbox

same_products vomek dosbox
made=$(cd "$drive" && "$bin_dir/vomek" -c -r:. PROJ/"$(basename "$(product proj.com)")" </dev/null | tr -d '\r')
if [ "$made" != "Built from $modules modules" ]; then
  echo "the built PROJ.COM printed \"$made\"" >&2
  exit 1
fi

awk -v v="$vomek_build" -v vs="$vomek_startup" -v d="$dosbox_build" -v ds="$dosbox_startup" -v runs="$runs" \
    -v size="$(stat -c %s "$work/vomek/proj.exe")" 'BEGIN {
  printf "start-up subtracted: vomek %.3f s, DOSBox %.3f s; least of %d builds; both built the same PROJ.EXE (%d bytes) and PROJ.COM\n",
         vs / 1e9, ds / 1e9, runs, size
  v = (v - vs) / 1e9; d = (d - ds) / 1e9
  printf "build: vomek %.3f s, DOSBox dynamic %.3f s, ratio %.2fx (>= 2.5) %s\n", v, d, d / v, (d / v >= 2.5 ? "ok" : "BELOW") }'
