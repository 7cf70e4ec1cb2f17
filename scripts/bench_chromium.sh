#!/usr/bin/env bash
# The account statement made by `vestra statement` and by headless Chromium
# from the same statement as HTML, timed as whole processes side by side
# (bench/statement_chromium_bench.cpp). Installs Debian's chromium package
# for this comparison only (it is not one of the project's dependencies);
# when it cannot be installed the benchmark is skipped and the script ends
# with 0.
#
#   scripts/bench_chromium.sh [runs] [payments]     (defaults 10 and 300)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if ! command -v chromium >/dev/null 2>&1; then
  installed=no
  if [ "$(id -u)" = 0 ]; then
    apt-get install -y --no-install-recommends chromium && installed=yes
  elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get install -y --no-install-recommends chromium && installed=yes
  fi
  if [ "$installed" != yes ] || ! command -v chromium >/dev/null 2>&1; then
    echo "bench_chromium: skipped, chromium is not installed and could not be installed"
    exit 0
  fi
fi

build="${VESTRA_BENCH_DIR:-$root/build-bench}"
jobs="${VESTRA_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$root"
# A new tree is a Release build; an existing one keeps its build type.
type_option=()
[ -f "$build/CMakeCache.txt" ] || type_option=(-DCMAKE_BUILD_TYPE=Release -DVESTRA_BUILD_TESTS=OFF)
cmake -S . -B "$build" -G Ninja "${type_option[@]}" -DVESTRA_BUILD_BENCH=ON -DVESTRA_BUILD_SERVER=ON >/dev/null
cmake --build "$build" -j "$jobs" --target statement_chromium_bench

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
echo "== $(date -u '+%Y-%m-%d %H:%M UTC') · $(nproc) cores · $(chromium --version 2>/dev/null || echo chromium)"
"$build/bench/statement_chromium_bench" "$@"
