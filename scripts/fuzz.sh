#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs
# the student reader fuzzer for a bounded time.
#
#   scripts/fuzz.sh [seconds]      (default 60)
#
# Inputs the fuzzer finds interesting are kept in <build>/fuzz/corpus-student
# (the seeds in fuzz/corpus/student stay as committed); a crashing input is
# written to <build>/fuzz/ and the script fails.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESTRA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DVESTRA_FUZZ=ON -DVESTRA_BUILD_TESTS=OFF -DVESTRA_BUILD_SERVER=OFF -DVESTRA_BUILD_CLIENT=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target student_from_map_fuzzer

work="$build/fuzz/corpus-student"
mkdir -p "$work"
"$build/fuzz/student_from_map_fuzzer" \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$build/fuzz/" \
  "$work" "$root/fuzz/corpus/student"
