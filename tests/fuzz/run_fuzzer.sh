#!/bin/sh
# Runs a fuzz target for SECONDS on the committed seeds, with a corpus of
# its own in a temporary folder (libFuzzer writes new inputs into its first
# folder: never into the source tree). A crash is kept in the working folder
# and fails the run. Without a fuzzer built (no clang with libFuzzer) it is
# skipped, and fails under CI=true.
# usage: run_fuzzer.sh FUZZER|"" SEED_FOLDER SECONDS
set -eu
fuzzer=$1
seeds=$2
seconds=$3
if [ -z "$fuzzer" ]; then
    echo "run_fuzzer: no clang++ that links -fsanitize=fuzzer (Debian: clang, libclang-rt-dev)" >&2
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi
[ -d "$seeds" ] || { echo "run_fuzzer: no seed folder $seeds" >&2; exit 1; }
corpus=$(mktemp -d "${TMPDIR:-/tmp}/morvane-fuzz.XXXXXX")
trap 'rm -rf "$corpus"' EXIT
[ -d "$corpus" ] || { echo "run_fuzzer: no folder of its own" >&2; exit 1; }
# -timeout: one input taking over 5 s is a hang, and fails too.
timeout $((seconds + 60)) "$fuzzer" -max_total_time="$seconds" -timeout=5 -print_final_stats=1 \
    -artifact_prefix="$PWD/" "$corpus" "$seeds"
