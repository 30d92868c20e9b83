#!/usr/bin/env bash
# Runs each program on a bundled example. $1 is the folder with the built programs.
set -u
bin=$(cd "${1:-build/bin}" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)

echo "== vomek: a DOS program (HELLO.COM, assembled from vomek/tests/dos/com/hello.asm)"
"$bin/vomek" -c "$bin/../dos/HELLO.COM"
echo "exit code of the DOS program: $?"

echo
echo "== paglon: formatting paglon/examples/handbuch.txt (width 71, margin 3, pages, cross references, UTF-8)"
work=$(mktemp -d)
(cd "$work" && "$bin/paglon" "$top/paglon/examples/handbuch.txt" handbuch.out 71 3 -p -x -u >/dev/null \
  && tr -d '\r' < handbuch.out | head -45)
echo "exit code of paglon: $?"
rm -rf "$work"

echo
echo "== vyk: sending vyk/examples/welcome.txt from one vyk to another over a socket pair (socat)"
work=$(mktemp -d)
VYK_COM2=- socat -t 5 EXEC:"$bin/vyk sz $top/vyk/examples/welcome.txt" EXEC:"$bin/vyk -nologo -nowin rz $work" 2>&1 | tail -5
echo "received $(ls "$work"):"
cat "$work"/*
rm -rf "$work"
