#!/usr/bin/env bash
# Runs every benchmark script in this folder with the folder of the built programs.
set -euo pipefail
bin_dir=${1:?usage: run.sh BIN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
for bench in "$here"/*.sh; do
  [ "$(basename "$bench")" = run.sh ] && continue
  bash "$bench" "$bin_dir"
done
