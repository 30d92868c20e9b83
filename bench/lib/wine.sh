# shellcheck shell=bash
# Shared by the benchmarks that run the Windows build under Wine: a prefix of the build's own,
# no log, no display and no standard input, so that nothing waits on a dialog or a key.

# True when wine is here, with the prefix (made on the first run) at the given folder. Says why
# not otherwise.
wine_available() {
  wine=$(command -v wine64 || command -v wine || true)
  if [ -z "$wine" ]; then
    echo "wine is not installed (Debian: apt-get install wine wine64): comparison skipped"
    return 1
  fi
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  unset DISPLAY WAYLAND_DISPLAY
}

# Runs a Windows program with the given arguments under Wine.
wine_run() { timeout 300 "$wine" "$@" </dev/null; }

# A host path as Windows programs under Wine see it: the root folder is drive Z:.
windows_path() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}
