#!/usr/bin/env bash
# Formats a generated document (100 MB by default, PAGLON_BENCH_MB to change) in simple mode and
# in extended mode with pages and cross references, and prints MB/s and peak memory of each run,
# with `fmt -w 71` on the same text for comparison.
# Usage: paglon_format.sh FOLDER_WITH_PAGLON
set -euo pipefail

bin=${1:?usage: paglon_format.sh FOLDER_WITH_PAGLON}
paglon=$(cd "$bin" && pwd)/paglon
size_mb=${PAGLON_BENCH_MB:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Front matter, the author's list (I Einführung and 200 numbered sections), then the body:
# each section has a heading, a target and paragraphs of long lines; every 40th paragraph
# refers to the section before it.
awk -v bytes=$(( size_mb * 1024 * 1024 )) 'BEGIN {
    srand(1)
    n = split("Der Formatierer liest jede Zeile, fuellt Absaetze auf die Breite und setzt " \
              "den Pseudoblocksatz so, dass die Ausgabe gleichmaessig aussieht und bleibt.", w, " ")
    printf "Handbuch\r\n\r\nI Einf\201hrung\r\n"
    for (s = 1; s <= 200; s++) printf "1.%d Abschnitt %d\r\n", s, s
    printf "I Einf\201hrung\r\n\r\n"
    written = 0; s = 0; p = 0
    while (written < bytes) {
        if (p % 500 == 0 && s < 200) {
            s++
            line = sprintf("1.%d Abschnitt %d\r\n>>@s%d\r\n", s, s, s)
            printf "%s", line; written += length(line)
        }
        line = ""
        for (i = 0; length(line) < 240; i++) line = line w[int(rand() * n) + 1] " "
        if (p % 40 == 39 && s > 1) line = line "siehe {@s" (s - 1) "}. "
        line = line "\r\nEnde des Absatzes.\r\n\r\n"
        printf "%s", line; written += length(line); p++
    }
}' > doc.txt
actual_mb=$(( $(stat -c %s doc.txt) / 1024 / 1024 ))
tr -d '\r' < doc.txt > doc-lf.txt

measure() {   # label, command...: prints MB/s and peak memory
    local label=$1; shift
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o mem.txt "$@" > /dev/null
    end=$(date +%s.%N)
    awk -v l="$label" -v mb="$actual_mb" -v t0="$start" -v t1="$end" -v kb="$(tail -1 mem.txt)" \
        'BEGIN { printf "%-34s %8.1f MB/s   peak %6.1f MB\n", l, mb / (t1 - t0), kb / 1024 }'
}

echo "paglon benchmark on ${actual_mb} MB"
measure "fmt -w 71" fmt -w 71 doc-lf.txt
measure "paglon simple (71 3)" "$paglon" doc.txt out-simple.txt 71 3
measure "paglon extended (71 3 -p -x)" "$paglon" doc.txt out-extended.txt 71 3 -p -x
