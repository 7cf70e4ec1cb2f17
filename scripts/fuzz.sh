#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs
# each for a bounded time:
#   student_from_map_fuzzer  the student record read from server or cache JSON
#   students_page_fuzzer     the students page and error-message readers
#   sign_in_answer_fuzzer    the sign-in answer (token, device id)
#   home_stats_fuzzer        the dashboard figures, answer and cache row
#   app_stats_fuzzer         the statistics report, answer and cache row
#   installment_fuzzer       the installment record, server rows and cache rows
#   server_request_fuzzer    vestra-server's request target and multipart readers
#   late_payers_settings_fuzzer  the late-payer conditions answer
#   statement_rows_fuzzer    the account statement's payments table from payment texts
#   search_text_fuzzer       the search-text normalisation of names and queries
#   json_writer_fuzzer       vestra-server's JSON text of list answers from stored texts
#   system_lists_fuzzer      the system lists, the server's answers and the kept copy
#   void_request_fuzzer      vestra-server's reader of a payment void's reason
#   report_query_fuzzer      vestra-server's readers of the collections and audit queries
#
#   scripts/fuzz.sh [seconds per target]      (default 60)
#
# Inputs the fuzzers find interesting are kept in <build>/fuzz/corpus-<name>
# (the seeds in fuzz/corpus/<name> stay as committed); a crashing input is
# written to <build>/fuzz/ and the script fails.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESTRA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DVESTRA_FUZZ=ON -DVESTRA_BUILD_TESTS=OFF -DVESTRA_BUILD_SERVER=OFF -DVESTRA_BUILD_CLIENT=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target student_from_map_fuzzer students_page_fuzzer sign_in_answer_fuzzer \
  home_stats_fuzzer app_stats_fuzzer installment_fuzzer server_request_fuzzer late_payers_settings_fuzzer
cmake --build "$build" --target statement_rows_fuzzer search_text_fuzzer
cmake --build "$build" --target json_writer_fuzzer system_lists_fuzzer
cmake --build "$build" --target void_request_fuzzer report_query_fuzzer

run() { # run <target> <corpus name>
  local work="$build/fuzz/corpus-$2"
  mkdir -p "$work"
  "$build/fuzz/$1" \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/" \
    "$work" "$root/fuzz/corpus/$2"
}
run student_from_map_fuzzer student
run students_page_fuzzer students_page
run sign_in_answer_fuzzer sign_in_answer
run home_stats_fuzzer home_stats
run app_stats_fuzzer app_stats
run installment_fuzzer installment
run server_request_fuzzer server_request
run late_payers_settings_fuzzer late_payers_settings
run search_text_fuzzer search_text
run statement_rows_fuzzer statement_rows
run json_writer_fuzzer json_writer
run system_lists_fuzzer system_lists
run void_request_fuzzer void_request
run report_query_fuzzer report_query
