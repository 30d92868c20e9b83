#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing, and the npm
# package the tests use as a second Zmodem peer (into a cache folder, outside the sources).
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev nasm bcc lrzsz socat tmux
          zlib1g-dev nlohmann-json3-dev scdoc man-db groff-base dpkg-dev nodejs)
# The Windows tree: the cross compiler, zlib built for it, GoogleTest's sources (built with it),
# and Wine to run the tests (wine holds the command, wine64 the 64-bit loader it starts).
packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine wine64)
# Some builds of nodejs bring npm along; Debian's own comes as a package of its own.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q "${missing[@]}" >/dev/null 2>&1 \
      || { apt-get update -q >/dev/null && apt-get install -y -q "${missing[@]}" >/dev/null; }
  else
    echo "missing Debian packages: ${missing[*]}" >&2
    echo "install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

# zmodem.js, pinned; the tests find it here (vyk/tests/CMakeLists.txt names the same folder).
zmodem_js_version=0.1.10
node_cache="${XDG_CACHE_HOME:-${HOME:?HOME must name a folder for the test cache}/.cache}/vyk-tests/node"
installed=$(node -p "require('$node_cache/node_modules/zmodem.js/package.json').version" 2>/dev/null || true)
if [ "$installed" != "$zmodem_js_version" ]; then
  echo "installing: zmodem.js@$zmodem_js_version into $node_cache"
  mkdir -p "$node_cache"
  # A second try rides out a registry that failed once.
  for attempt in 1 2; do
    npm install --prefix "$node_cache" --no-save --no-audit --no-fund --ignore-scripts --loglevel=error \
      --fetch-timeout=60000 "zmodem.js@$zmodem_js_version" >/dev/null && break
    [ "$attempt" -eq 2 ] && { echo "could not install zmodem.js@$zmodem_js_version from npm" >&2; exit 1; }
    sleep 5
  done
fi
