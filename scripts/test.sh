#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/bootstrap.sh

build="${VESTRA_BUILD_DIR:-$root/build}"
jobs="${VESTRA_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$root/.cache/ccache}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTRA_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

# The fuzz target runs for a bounded time when its script exists.
if [ -x scripts/fuzz.sh ] && [ "${VESTRA_SKIP_FUZZ:-0}" != 1 ]; then
  scripts/fuzz.sh
fi
echo "All tests passed."
