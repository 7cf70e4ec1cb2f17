#!/usr/bin/env bash
# Builds the client benchmarks in their own Release tree and runs them.
# Arguments are passed to every benchmark (e.g. --benchmark_filter=Read).
# The figures depend on the machine's load, printed first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build="${VESTRA_BENCH_DIR:-$root/build-bench}"
jobs="${VESTRA_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$root"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVESTRA_BUILD_BENCH=ON -DVESTRA_BUILD_TESTS=OFF -DVESTRA_BUILD_SERVER=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target vestra_benchmarks

export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
# Debian's Google Benchmark library prints that it "was built as DEBUG":
# that is the library's own timing loop, not our code (built as Release).
echo "== $(date -u '+%Y-%m-%d %H:%M UTC') · $(nproc) cores · load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for bench in students_cache_bench students_list_bench installments_list_bench startup_bench statement_bench \
    statement_print_bench students_mirror_bench; do
  if [ -x "$build/bench/$bench" ]; then
    echo
    echo "== $bench"
    "$build/bench/$bench" "$@"
  fi
done
echo
echo "== load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
