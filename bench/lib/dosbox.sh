# shellcheck shell=bash
# Shared by the benchmarks that time vomek against DOSBox 0.74 (Debian's package): installing
# it and running it headless on a folder mounted as C:. Source it, then set dosbox_dir to a
# scratch folder of the script's own before dosbox_ns.
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"

# True when dosbox can run here; as root a missing one is installed. Says why not otherwise.
dosbox_available() {
  command -v dosbox >/dev/null 2>&1 && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "dosbox is not installed (run as root to have it installed): comparison skipped"
    return 1
  fi
  echo "installing the Debian package dosbox"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q dosbox >/dev/null 2>&1 \
    || { apt-get update -q >/dev/null && apt-get install -y -q dosbox >/dev/null; } \
    || { echo "dosbox could not be installed: comparison skipped"; return 1; }
}

# Nanoseconds of one DOSBox run with the given core and cycles setting, the folder `drive`
# mounted as C: and current, and the remaining arguments as the lines of its autoexec, after
# which it exits. The run must leave the host file `made` (removed before it starts): else its
# log goes to standard error and the script stops.
dosbox_ns() {
  local core=$1 cycles=$2 drive=$3 made=$4
  shift 4
  mkdir -p "$dosbox_dir/home"
  {
    printf '[sdl]\nfullscreen=false\n[cpu]\ncore=%s\ncycles=%s\n' "$core" "$cycles"
    printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[sblaster]\nsbtype=none\n'
    printf '[gus]\ngus=false\n[midi]\nmpu401=none\n[autoexec]\nmount c "%s"\nc:\n' "$drive"
    printf '%s\n' "$@" exit
  } >"$dosbox_dir/dosbox.conf"
  rm -f "$made"
  local start end
  start=$(now_ns)
  HOME="$dosbox_dir/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 300 dosbox -conf "$dosbox_dir/dosbox.conf" </dev/null >"$dosbox_dir/dosbox.log" 2>&1
  end=$(now_ns)
  if [ ! -e "$made" ]; then
    echo "DOSBox did not make $(basename "$made") (see its log below)" >&2
    cat "$dosbox_dir/dosbox.log" >&2
    exit 1
  fi
  echo $((end - start))
}
