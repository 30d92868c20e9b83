#!/usr/bin/env bash
# Runs each program on a bundled example. $1 is the folder with the built programs.
set -u
bin=${1:-build/bin}
top=$(cd "$(dirname "$0")/.." && pwd)

echo "== vomek: a DOS program (HELLO.COM, assembled from vomek/tests/dos/com/hello.asm)"
"$bin/vomek" -c "$bin/../dos/HELLO.COM"
echo "exit code of the DOS program: $?"
