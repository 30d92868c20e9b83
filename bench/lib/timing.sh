# shellcheck shell=bash
# Shared by the benchmarks that time whole processes: the clock, and the least of several runs.

now_ns() { date +%s%N; }

# The least of `runs` runs of a command that prints nanoseconds: on a shared machine the least
# is the one that other work disturbed least.
least_ns() {
  local runs=$1 best="" t i
  shift
  for ((i = 0; i < runs; i++)); do
    t=$("$@")
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}
